#include "ui/TextEditor.hpp"

#include "ShortBlocks.hpp"
#include "ui/ScrollBars.hpp"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <utility>

namespace ui {
namespace {

// How many bytes the text takes in UTF-8.
std::size_t utf8Size(QStringView text) {
  std::size_t bytes = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < 0x80) bytes += 1;
    else if (c < 0x800) bytes += 2;
    else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) bytes += 4, ++i;
    else bytes += 3;
  }
  return bytes;
}

// Whether the base class would type the key's text: any but a control
// character (Backspace, Escape). A key pressed with Alt or Ctrl alone comes
// without its text (the field box's TypingKeys).
bool typesText(const QKeyEvent& event) {
  const QString text = event.text();
  return !text.isEmpty() && text[0].category() != QChar::Other_Control;
}

// The plain-text edit with its document kept in short blocks (see
// ShortBlocks.hpp): everything that puts text in goes through them, and
// what it gives out (the text, a copy) leaves out the breaks between the
// pieces of a line. It says when it has taken a new size, after it has
// wrapped its lines anew.
class PlainTextEdit : public QPlainTextEdit {
 public:
  std::function<void()> resized;
  std::function<void()> refused;
  std::size_t maximumBytes = 0;  // none

  // Inserts as typed or pasted, unless that would take the text past its
  // limit: then nothing is inserted.
  void insertAtCursor(const QString& text) {
    if (refuses(text)) return;
    QTextCursor cursor = textCursor();
    short_blocks::insert(cursor, text);
    setTextCursor(cursor);
    ensureCursorVisible();
  }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QPlainTextEdit::resizeEvent(event);
    if (resized) resized();
  }

  void insertFromMimeData(const QMimeData* source) override {
    if (!isReadOnly() && source->hasText()) insertAtCursor(source->text());
  }

  QMimeData* createMimeDataFromSelection() const override {
    auto* data = new QMimeData;
    const QTextCursor cursor = textCursor();
    data->setText(short_blocks::text(*document(), cursor.selectionStart(), cursor.selectionEnd(), u'\n'));
    return data;
  }

  void keyPressEvent(QKeyEvent* event) override {
    if (actsOnWholeWord(*event)) return event->accept();
    if (isReadOnly()) return QPlainTextEdit::keyPressEvent(event);
    // Tab has moved the focus on already, where anything could take it; it
    // never types a tab, with or without Ctrl.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) return event->ignore();
    // Return and Shift+Return both start a line. Qt's line separator
    // (U+2028) for Shift+Return looks like a break but is stored, exported
    // and sent as a character of its own.
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
      insertAtCursor(QStringLiteral("\n"));
      return event->accept();
    }
    if (typesText(*event) && refuses(event->text())) return event->accept();
    // Undo and redo bring back the blocks as they were, marks and all.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo))
      return QPlainTextEdit::keyPressEvent(event);
    stepOverPieceBreak(event);
    editThenTidy([&] { QPlainTextEdit::keyPressEvent(event); });
  }

  // The context menu's Cut and Delete are mended and tidied as Ctrl+X and
  // Delete are.
  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
      const bool cuts = action->objectName() == u"edit-cut";
      if (!cuts && action->objectName() != u"edit-delete") continue;
      disconnect(action, &QAction::triggered, nullptr, nullptr);
      connect(action, &QAction::triggered, this, [this, cuts] {
        editThenTidy([&] {
          if (cuts) return cut();
          QTextCursor selected = textCursor();
          selected.removeSelectedText();
          setTextCursor(selected);
        });
      });
    }
    menu->popup(event->globalPos());
  }

  // A selection dragged to elsewhere in the editor is removed where it was,
  // mended and tidied as a key removes it.
  void dropEvent(QDropEvent* event) override {
    editThenTidy([&] { QPlainTextEdit::dropEvent(event); });
  }

  void inputMethodEvent(QInputMethodEvent* event) override {
    if (!isReadOnly() && refuses(event->commitString())) return event->accept();
    editThenTidy([&] { QPlainTextEdit::inputMethodEvent(event); });
  }

 private:
  bool refuses(const QString& inserted) {
    if (maximumBytes == 0) return false;
    const QTextCursor cursor = textCursor();
    const QString& all = short_blocks::text(*document(), u'\n');
    const QString selected =
        short_blocks::text(*document(), cursor.selectionStart(), cursor.selectionEnd(), u'\n');
    if (utf8Size(all) - utf8Size(selected) + utf8Size(inserted) <= maximumBytes) return false;
    if (refused) refused();
    return true;
  }

  // Qt's word keys stop where a block ends, as if a word ended there: in a
  // line held in several blocks they move, select and delete to where they
  // would were the line one block.
  bool actsOnWholeWord(const QKeyEvent& event) {
    enum class Act { move, select, remove };
    struct WordKey {
      QKeySequence::StandardKey key;
      Act act;
      bool next;
      bool onScreen;  // left or right as shown, rather than back or on in the text
    };
    static constexpr WordKey kWordKeys[] = {
        {QKeySequence::MoveToNextWord, Act::move, true, true},
        {QKeySequence::MoveToPreviousWord, Act::move, false, true},
        {QKeySequence::SelectNextWord, Act::select, true, true},
        {QKeySequence::SelectPreviousWord, Act::select, false, true},
        {QKeySequence::DeleteEndOfWord, Act::remove, true, false},
        {QKeySequence::DeleteStartOfWord, Act::remove, false, false},
    };
    const auto* word = std::ranges::find_if(kWordKeys, [&](const WordKey& k) { return event.matches(k.key); });
    if (word == std::end(kWordKeys)) return false;
    QTextCursor cursor = textCursor();
    // A selection is deleted as it is.
    if (word->act == Act::remove && (isReadOnly() || cursor.hasSelection())) return false;
    // In a right-to-left line the next word lies to the left.
    const bool rightToLeft = word->onScreen && cursor.block().textDirection() == Qt::RightToLeft;
    const auto end = short_blocks::wordStart(*document(), cursor.position(), word->next != rightToLeft);
    if (!end) return false;
    cursor.setPosition(*end, word->act == Act::move ? QTextCursor::MoveAnchor : QTextCursor::KeepAnchor);
    if (word->act == Act::remove) {
      editThenTidy([&] {
        short_blocks::removeSelection(cursor);
        setTextCursor(cursor);
      });
    } else {
      setTextCursor(cursor);
    }
    // What is selected is what a middle click pastes, as after Qt's own
    // selecting keys.
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (word->act == Act::select && cursor.hasSelection() && clipboard->supportsSelection())
      clipboard->setMimeData(createMimeDataFromSelection(), QClipboard::Selection);
    ensureCursorVisible();
    return true;
  }

  // Between two blocks of a line there is no character to delete: Backspace
  // at the start of the later one deletes the last character of the one
  // before, and Delete at the end of the earlier one the first of the next.
  void stepOverPieceBreak(QKeyEvent* event) {
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) return;
    const QTextBlock block = cursor.block();
    const bool backspace = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool forwardDelete = event->matches(QKeySequence::Delete);
    if (backspace && cursor.atBlockStart() && short_blocks::continuesLine(block) && block.previous().isValid())
      cursor.movePosition(QTextCursor::PreviousCharacter);
    else if (forwardDelete && cursor.atBlockEnd() && short_blocks::continuesLine(block.next()))
      cursor.movePosition(QTextCursor::NextCharacter);
    else
      return;
    setTextCursor(cursor);
  }

  // An edit the base class makes (a key typed, a word deleted) may remove
  // the selection (typed over, deleted, cut, dragged away), leave a block too
  // long or a piece empty; the mending is part of that edit.
  void editThenTidy(const std::function<void()>& edit) {
    const int revision = document()->revision();
    QTextCursor selection = textCursor();
    short_blocks::removeSelection(selection, edit);
    if (document()->revision() == revision) return;
    const QTextBlock block = textCursor().block();
    const QTextBlock next = block.next();
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();
    short_blocks::tidy(*document(), block.position(), next.isValid() ? next.position() + next.length() - 1 : block.position());
    cursor.endEditBlock();
  }
};

// The document's text before `end` is shorter by one for each "\r\n" in
// the text: the pair makes one line break.
qsizetype inDocumentText(const QString& text, qsizetype end) {
  if (!text.contains(u'\r')) return end;
  qsizetype pairs = 0;
  for (qsizetype i = 0; i + 1 < end; ++i)
    if (text[i] == u'\r' && text[i + 1] == u'\n') ++pairs;
  return end - pairs;
}

}  // namespace

TextEditor::TextEditor(const FieldStyle& style, QWidget* parent) : FieldBox(new PlainTextEdit, style, parent) {
  edit_ = static_cast<QPlainTextEdit*>(focusProxy());
  edit_->setFrameShape(QFrame::NoFrame);
  edit_->viewport()->setAutoFillBackground(false);
  edit_->document()->setDocumentMargin(0);
  // Lines wrap at the editor's width, long words anywhere, so nothing needs
  // scrolling sideways; the text cursor alone would otherwise add a one-pixel
  // horizontal scroll bar under a full line.
  edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Tab goes on to the next control, as in any form: a tab typed by a
  // keyboard user moving on would change the text unseen (a prompt is saved
  // at every change).
  edit_->setTabChangesFocus(true);
  styleScrollBars(edit_);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(edit_, &QPlainTextEdit::textChanged, this, [this] { emit textChanged(text()); });
}

// The text as it was given or typed. toPlainText would turn no-break spaces
// into spaces and line separators (U+2028) into line breaks: one keystroke in
// a prompt would change it all over, and a pasted export holding a line
// separator inside a string would no longer be JSON. Only the breaks between
// the document's blocks become "\n".
QString TextEditor::text() const {
  if (edit_->isReadOnly()) return shownText_;
  return short_blocks::text(*edit_->document(), u'\n');
}

void TextEditor::setText(const QString& text) {
  if (this->text() == text) return;
  QTextDocument* document = edit_->document();
  if (!edit_->isReadOnly()) {
    // A new text, as setPlainText gives it: no undo history, the cursor at
    // the start.
    document->setUndoRedoEnabled(false);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    short_blocks::insert(cursor, text);
    document->setUndoRedoEnabled(true);
    edit_->setTextCursor(QTextCursor(document));
    return;
  }
  // The part between what both begin and end with is all that changes
  // (never cutting a surrogate pair or a "\r\n" in two).
  const QString held = std::exchange(shownText_, text);
  const QString& wanted = shownText_;
  const qsizetype shorter = std::min(held.size(), wanted.size());
  const QChar* oldText = held.constData();
  const QChar* newText = wanted.constData();
  qsizetype head = std::mismatch(oldText, oldText + shorter, newText).first - oldText;
  if (head > 0 && (wanted[head - 1].isHighSurrogate() || wanted[head - 1] == u'\r')) --head;
  qsizetype tail = std::mismatch(std::make_reverse_iterator(oldText + held.size()),
                                 std::make_reverse_iterator(oldText + head + (held.size() - shorter)),
                                 std::make_reverse_iterator(newText + wanted.size()))
                       .first.base() -
                   oldText;
  tail = held.size() - tail;
  if (tail > 0 && (wanted[wanted.size() - tail].isLowSurrogate() || wanted[wanted.size() - tail] == u'\n')) --tail;
  QTextCursor cursor(document);
  cursor.setPosition(short_blocks::documentPosition(*document, inDocumentText(wanted, head)));
  cursor.setPosition(short_blocks::documentPosition(*document, inDocumentText(held, held.size() - tail)),
                     QTextCursor::KeepAnchor);
  short_blocks::insert(cursor, wanted.mid(head, wanted.size() - head - tail));
}

void TextEditor::limitText(std::size_t utf8Bytes) {
  auto* edit = static_cast<PlainTextEdit*>(edit_);
  edit->maximumBytes = utf8Bytes;
  edit->refused = [this] { emit insertionRefused(); };
}

void TextEditor::setPlaceholder(const QString& placeholder) { edit_->setPlaceholderText(placeholder); }

void TextEditor::setReadOnly(bool readOnly) {
  if (readOnly) {
    shownText_ = text();
  }
  edit_->setReadOnly(readOnly);
  edit_->setUndoRedoEnabled(!readOnly);
  if (readOnly) edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void TextEditor::fitToText(int maximumHeight) {
  fittedMaximumHeight_ = maximumHeight;
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // A new width wraps the lines anew.
  static_cast<PlainTextEdit*>(edit_)->resized = [this] { updateFittedHeight(); };
  connect(edit_->document(), &QTextDocument::contentsChanged, this, &TextEditor::updateFittedHeight,
          Qt::UniqueConnection);
  updateFittedHeight();
}

void TextEditor::updateFittedHeight() {
  const QMargins outside = contentsMargins() + fieldStyle().box.padding;
  const int chrome = outside.top() + outside.bottom();
  const qreal room = fittedMaximumHeight_ - chrome;
  // Block by block from the top, each laid out at the present width, until
  // the room is full.
  const auto* layout = edit_->document()->documentLayout();
  qreal textHeight = 0;
  for (QTextBlock block = edit_->document()->begin(); block.isValid() && textHeight <= room; block = block.next())
    textHeight += layout->blockBoundingRect(block).height();
  // One point more than the text: the editor scrolls unless a line has room
  // to spare.
  const int height = std::min(fittedMaximumHeight_, chrome + static_cast<int>(std::ceil(textHeight)) + 1);
  if (height != minimumHeight() || height != maximumHeight()) setFixedHeight(height);
}

}  // namespace ui
