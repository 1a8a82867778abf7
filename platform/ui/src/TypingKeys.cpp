#include "ui/TypingKeys.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace ui {
namespace {

// One filter serves every input of the program.
class TextlessShortcutKeys : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->text().isEmpty() || typesWithItsModifiers(*key)) return false;
    QKeyEvent textless(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                       key->nativeModifiers(), QString(), key->isAutoRepeat(), key->count(), key->device());
    // Left by the input, the textless key goes on to its parents from here;
    // the key itself ends here, or they would have it twice.
    QCoreApplication::sendEvent(watched, &textless);
    key->accept();
    return true;
  }
};

}  // namespace

bool typesWithItsModifiers(const QKeyEvent& event) {
  const bool alt = event.modifiers().testFlag(Qt::AltModifier);
  const bool control = event.modifiers().testFlag(Qt::ControlModifier);
  return alt == control;
}

void typeNothingWithAltOrCtrl(QWidget& input) {
  static QPointer<TextlessShortcutKeys> filter;
  if (!filter) filter = new TextlessShortcutKeys(QCoreApplication::instance());
  input.installEventFilter(filter);
}

}  // namespace ui
