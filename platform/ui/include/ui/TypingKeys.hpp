#pragma once

class QKeyEvent;
class QWidget;

namespace ui {

// Whether the key would type its text if an editor took it: never with Alt
// or Ctrl alone (with or without Shift), which are the menus' and the
// shortcuts' keys; without them, or with both, as AltGr comes on some
// keyboard setups, it does.
bool typesWithItsModifiers(const QKeyEvent& event);

// Keeps every key that typesWithItsModifiers refuses from typing into
// `input` (a line edit, a text edit, a picker that searches as one types):
// it reaches `input` without its text, so its shortcuts (Ctrl+V, Ctrl+A)
// still work and a key it does not take goes on to its parents, once. Qt's
// editors type Alt+letter where no mnemonic takes it, and a menu's letter
// pressed in a focused prompt would be saved in it.
void typeNothingWithAltOrCtrl(QWidget& input);

}  // namespace ui
