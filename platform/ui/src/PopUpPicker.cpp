/*
 * Draws a combo box itself rather than through the style, as a bezel sized to its widest item.
 * sizeHint measures every item's text in the body font, and the fixed size policy keeps that size.
 * paintEvent draws a shadow, the box, an accent square with a chevron, the current text and, when
 * reached by the keyboard, a focus ring.
 */
#include "ui/PopUpPicker.hpp"

#include "ui/BoxStyle.hpp"
#include "ui/ContinuousRoundedRect.hpp"
#include "ui/FocusRing.hpp"
#include "ui/Palette.hpp"
#include "ui/SymbolIcon.hpp"
#include "ui/TypingKeys.hpp"
#include "ui/Typography.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace ui {
namespace {

constexpr qreal kHeight = 22;
constexpr qreal kArrowBox = 16;
constexpr qreal kTextInset = 8;

}  // namespace

PopUpPicker::PopUpPicker(QWidget* parent) : QComboBox(parent) {
  setFont(ui::font(TextStyle::body));
  setSizeAdjustPolicy(QComboBox::AdjustToContents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Letters choose an item, as they would type into a field.
  typeNothingWithAltOrCtrl(*this);
}

void PopUpPicker::setCurrentTag(const QVariant& tag) {
  // findData gives -1 when no item holds the tag, and the current item then stays; with duplicate
  // tags the first one is chosen.
  const int index = findData(tag);
  if (index >= 0) setCurrentIndex(index);
}

QSize PopUpPicker::sizeHint() const {
  const QFontMetricsF metrics(font());
  qreal widest = 0;
  for (int index = 0; index < count(); ++index) widest = std::max(widest, metrics.horizontalAdvance(itemText(index)));
  // Inset 8, widest text, a gap of 10, arrow box 16 and margin 3: a widest text of 60.3 gives
  // ceil(97.3) = 98 wide, and 22 + 2 = 24 high.
  return {static_cast<int>(std::ceil(kTextInset + widest + 10 + kArrowBox + 3)), static_cast<int>(kHeight) + 2};
}

void PopUpPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A disabled picker is drawn whole at 45% opacity.
  if (!isEnabled()) painter.setOpacity(0.45);
  // At the hinted height of 24 the 22-high bezel starts 1 from the top.
  const QRectF bezel(0.5, (height() - kHeight) / 2, width() - 1, kHeight);

  // The shadow is the bezel's own shape, moved down half a point under the box.
  painter.fillPath(continuousRoundedRect(bezel.translated(0, 0.5), 5), color::withOpacity(color::black(), 0.1));
  paintBox(painter, bezel, {color::controlBackground(), color::withOpacity(color::black(), 0.12), 0.5, 5, {}});

  // The arrow square sits 3 inside the bezel's right, top and bottom edges: 16 by 16 at a height
  // of 22.
  const QRectF arrow(bezel.right() - kArrowBox - 3, bezel.top() + 3, kArrowBox, bezel.height() - 6);
  painter.fillPath(continuousRoundedRect(arrow, 4), color::accent());
  SymbolIcon("chevron.up.chevron.down", 9, color::textOnAccent(), FontWeight::bold)
      .paint(painter, QRectF(arrow.center() - QPointF(6, 6), QSizeF(12, 12)));

  painter.setPen(color::label());
  painter.drawText(QRectF(bezel.left() + kTextInset, bezel.top(), arrow.left() - bezel.left() - kTextInset - 4, bezel.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, currentText());
  if (showsFocusRing(*this)) paintFocusRing(painter, bezel, 5);
}

}  // namespace ui
