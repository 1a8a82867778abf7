#include "ShortBlocks.hpp"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace ui::short_blocks {
namespace {

// Kept in the block's format, so that undo and redo bring it back with the
// block.
constexpr int kContinuesLine = QTextFormat::UserProperty + 0x51b;

// How far back from a piece's full length a space is looked for, so that a
// long line of words is cut between two of them.
constexpr int kSpaceLookBack = 256;

// What the document takes for a line break when text is inserted.
bool isLineBreak(QChar c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// Where the piece that starts at `from` ends, before `end` and about a
// piece's length on: after a space when there is one near, never between
// the halves of a surrogate pair or before a combining mark.
qsizetype pieceEnd(QStringView text, qsizetype from, qsizetype end) {
  const qsizetype full = std::min(end, from + kPieceLength);
  for (qsizetype i = full - 1; i > full - kSpaceLookBack && i > from; --i)
    if (text[i].isSpace()) return i + 1;
  qsizetype cut = full;
  while (cut > from + 1 && cut < end && (text[cut].isLowSurrogate() || text[cut].isMark())) --cut;
  return cut;
}

// How much of a line a word key reads around the cursor: a few characters
// behind it, on which where a word breaks depends, and a piece's length the
// way it goes, within which most words end; the rest of a long line is left
// unread. A word that runs on past that has the line read to its edge that
// way, so that the key takes the whole word.
constexpr int kWordContext = 64;
constexpr int kWordReach = kPieceLength;

// The position `offset` characters of the text on from `from`, within its
// line: at the break between two of its blocks, the start of the later one,
// where the word that begins there is shown.
int positionAfter(const QTextDocument& document, int from, qsizetype offset) {
  QTextBlock block = document.findBlock(from);
  int position = from;
  for (;;) {
    const int left = block.position() + block.length() - 1 - position;
    if (offset < left || !continuesLine(block.next())) return position + static_cast<int>(offset);
    offset -= left;
    block = block.next();
    position = block.position();
  }
}

QTextBlockFormat withMark(QTextBlockFormat format, bool continues) {
  if (continues) format.setProperty(kContinuesLine, true);
  else format.clearProperty(kContinuesLine);
  return format;
}

}  // namespace

bool continuesLine(const QTextBlock& block) { return block.blockFormat().boolProperty(kContinuesLine); }

QString text(const QTextDocument& document, int from, int to, QChar lineBreak) {
  QString written;
  written.reserve(to - from);
  for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    const int start = block.position();
    // The break before the block lies in the range.
    if (start > from && !continuesLine(block)) written += lineBreak;
    const QString blockText = block.text();
    const qsizetype first = std::max(from - start, 0);
    const qsizetype last = std::min<qsizetype>(to - start, blockText.size());
    if (last > first) written += QStringView(blockText).mid(first, last - first);
  }
  return written;
}

QString text(const QTextDocument& document, QChar lineBreak) {
  return text(document, 0, document.characterCount() - 1, lineBreak);
}

int documentPosition(const QTextDocument& document, qsizetype textPosition) {
  qsizetype lineStart = 0;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    if (block != document.begin() && !continuesLine(block)) ++lineStart;
    const qsizetype length = block.length() - 1;
    if (textPosition <= lineStart + length) return static_cast<int>(block.position() + textPosition - lineStart);
    lineStart += length;
  }
  return document.characterCount() - 1;
}

std::optional<int> wordStart(const QTextDocument& document, int position, bool forward) {
  QTextBlock first = document.findBlock(position);
  QTextBlock last = first;
  while (continuesLine(first)) first = first.previous();
  while (continuesLine(last.next())) last = last.next();
  const int lineStart = first.position();
  const int lineEnd = last.position() + last.length() - 1;
  if (first == last || position == (forward ? lineEnd : lineStart)) return std::nullopt;
  // The text from `from` to `to`, and where in it the move ends.
  const auto reckon = [&](int from, int to) {
    const QString before = text(document, from, position, u'\n');
    QTextLayout line(before + text(document, position, to, u'\n'));
    const int at = static_cast<int>(before.size());
    const int end = forward ? line.nextCursorPosition(at, QTextLayout::SkipWords)
                            : line.previousCursorPosition(at, QTextLayout::SkipWords);
    return std::pair{end, static_cast<int>(line.text().size())};
  };
  int from = std::max(lineStart, position - (forward ? kWordContext : kWordReach));
  int to = std::min(lineEnd, position + (forward ? kWordReach : kWordContext));
  auto [end, length] = reckon(from, to);
  const bool withinReach =
      forward ? to == lineEnd || end < length - kWordContext : from == lineStart || end > kWordContext;
  if (!withinReach) {
    if (forward) to = lineEnd;
    else from = lineStart;
    end = reckon(from, to).first;
  }
  return positionAfter(document, from, end);
}

void removeSelection(QTextCursor& cursor, const std::function<void()>& edit) {
  // Where the selection starts, kept there by what the edit puts in there
  // and moved on by what it puts in before (a drop).
  QTextCursor start(cursor.document());
  start.setPosition(cursor.selectionStart());
  start.setKeepPositionOnInsert(true);
  const bool fromBlockStart = cursor.hasSelection() && start.atBlockStart();
  const bool continues = continuesLine(start.block());
  if (edit) edit();
  else cursor.removeSelectedText();
  if (!fromBlockStart || !start.atBlockStart() || continuesLine(start.block()) == continues) return;
  start.joinPreviousEditBlock();
  start.setBlockFormat(withMark(start.blockFormat(), continues));
  start.endEditBlock();
}

void insert(QTextCursor& cursor, const QString& text) {
  cursor.beginEditBlock();
  removeSelection(cursor);
  const int from = cursor.position();
  const QTextBlockFormat lineStart = withMark(cursor.blockFormat(), false);
  const QTextBlockFormat piece = withMark(lineStart, true);
  const qsizetype size = text.size();
  for (qsizetype line = 0;;) {
    qsizetype end = line;
    while (end < size && !isLineBreak(text[end])) ++end;
    qsizetype start = line;
    while (end - start > kPieceLength) {
      const qsizetype cut = pieceEnd(text, start, end);
      cursor.insertText(text.mid(start, cut - start));
      cursor.insertBlock(piece);
      start = cut;
    }
    if (end > start) cursor.insertText(text.mid(start, end - start));
    if (end == size) break;
    cursor.insertBlock(lineStart);
    line = end + (text[end] == u'\r' && end + 1 < size && text[end + 1] == u'\n' ? 2 : 1);
  }
  tidy(*cursor.document(), from, cursor.position());
  cursor.endEditBlock();
}

void tidy(QTextDocument& document, int from, int to) {
  QTextCursor edit(&document);
  QTextBlock block = document.findBlock(from);
  if (block.previous().isValid()) block = block.previous();
  int end = to;
  while (block.isValid() && block.position() <= end) {
    const QTextBlock previous = block.previous();
    if (continuesLine(block) && previous.isValid() && (block.length() == 1 || previous.length() == 1)) {
      // The block before keeps its format: it begins the joined block.
      edit.setPosition(block.position() - 1);
      edit.deleteChar();
      --end;
      block = previous;
      continue;
    }
    if (block.length() - 1 > kMaximumBlockLength) {
      const QString blockText = block.text();
      std::vector<qsizetype> cuts;
      for (qsizetype start = 0; blockText.size() - start > kPieceLength;) cuts.push_back(start = pieceEnd(blockText, start, blockText.size()));
      const int start = block.position();
      const QTextBlockFormat piece = withMark(block.blockFormat(), true);
      // From the last cut back, so that the earlier ones keep their places.
      for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
        edit.setPosition(start + static_cast<int>(*cut));
        edit.insertBlock(piece);
      }
      end += static_cast<int>(cuts.size());
      block = document.findBlock(start);
    }
    block = block.next();
  }
}

}  // namespace ui::short_blocks
