#pragma once

#include <QProxyStyle>

namespace ui {

// The kit's style over another (Fusion): a mnemonic's letter (the F of a
// menu titled "&File") is underlined only while Alt is held, so that titles
// read as they always did until a person reaches for the keys that open
// them. Alt pressed and released alone leaves the keyboard where it was.
class AltMnemonicsStyle : public QProxyStyle {
 public:
  explicit AltMnemonicsStyle(QStyle* base);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

  void setAltHeld(bool held);

 private:
  bool altHeld_ = false;
};

}  // namespace ui
