#include "AltMnemonicsStyle.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace ui {
namespace {

// Watches every key of the program for Alt.
class AltKeyWatcher : public QObject {
 public:
  explicit AltKeyWatcher(AltMnemonicsStyle& style) : QObject(&style), style_(style) {}

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        // A key released reports the modifiers held before it.
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool released = event->type() == QEvent::KeyRelease && key->key() == Qt::Key_Alt;
        style_.setAltHeld(!released && (key->key() == Qt::Key_Alt || key->modifiers().testFlag(Qt::AltModifier)));
        break;
      }
      // An Alt released in another program (after Alt+Tab) is never seen.
      case QEvent::ApplicationDeactivate: style_.setAltHeld(false); break;
      default: break;
    }
    return false;
  }

 private:
  AltMnemonicsStyle& style_;
};

}  // namespace

AltMnemonicsStyle::AltMnemonicsStyle(QStyle* base) : QProxyStyle(base) {
  if (qApp) qApp->installEventFilter(new AltKeyWatcher(*this));
}

int AltMnemonicsStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                                 QStyleHintReturn* returnData) const {
  if (hint == SH_UnderlineShortcut) return altHeld_ ? 1 : 0;
  // Qt would move the keyboard to the menu bar on a lone Alt, showing
  // nothing there: what is typed next would go nowhere until Escape. The
  // menus' letters open them all the same.
  if (hint == SH_MenuBar_AltKeyNavigation) return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void AltMnemonicsStyle::setAltHeld(bool held) {
  if (held == altHeld_) return;
  altHeld_ = held;
  // Only menus carry mnemonics.
  for (QWidget* widget : QApplication::allWidgets())
    if (qobject_cast<QMenuBar*>(widget) || (qobject_cast<QMenu*>(widget) && widget->isVisible())) widget->update();
}

}  // namespace ui
