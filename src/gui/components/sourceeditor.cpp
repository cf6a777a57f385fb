#include "components/sourceeditor.h"

#include "components/htmllexer.h"

#include <QFont>

#include <algorithm>
#include <cstdint>

using namespace Qt::StringLiterals;

namespace {

// A monospace face that holds Japanese: IPAGothic where it is installed, the
// platform's Japanese monospace faces elsewhere, then any fixed-pitch face.
QFont editorFont()
{
    QFont font;
    font.setFamilies({u"IPAGothic"_s, u"MS Gothic"_s, u"Osaka-Mono"_s, u"Noto Sans Mono CJK JP"_s,
                      u"monospace"_s});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSize(10);
    return font;
}

QsciScintilla::EolMode eolModeFor(LineEnding ending)
{
    switch (ending) {
    case LineEnding::CrLf:
        return QsciScintilla::EolWindows;
    case LineEnding::Cr:
        return QsciScintilla::EolMac;
    case LineEnding::Lf:
        break;
    }
    return QsciScintilla::EolUnix;
}

} // namespace

SourceEditor::SourceEditor(QWidget *parent) : QsciScintilla(parent)
{
    setUtf8(true);

    const QFont font = editorFont();
    m_lexer = new HtmlLexer(this);
    m_lexer->setDefaultFont(font);
    m_lexer->setFont(font); // every style of the lexer
    setLexer(m_lexer);

    // Line numbers in the first margin, wide enough for the last line's number; no
    // symbol margin.
    setMarginsFont(font);
    setMarginType(0, NumberMargin);
    setMarginLineNumbers(0, true);
    setMarginWidth(1, 0);
    updateLineNumberWidth();
    connect(this, &QsciScintilla::linesChanged, this, &SourceEditor::updateLineNumberWidth);

    // Long lines are Scintilla's weak spot: they are never wrapped, the lexer styles
    // only what is shown (its default), and the layout of every line on the screen is
    // kept between paints.
    setWrapMode(WrapNone);
    SendScintilla(SCI_SETLAYOUTCACHE, SC_CACHE_PAGE);

    // Each line is drawn into a buffer as wide as the text and then shown. Drawn
    // straight onto the window, a control character's box scrolled partly out to
    // the left is painted over the line numbers.
    SendScintilla(SCI_SETBUFFEREDDRAW, 1);

    setFormat(m_format);
}

// Scintilla holds the text as UTF-8 in one buffer: the text is read whole with its
// length, so a NUL inside it is kept (QsciScintilla::text() stops at the first one).
QString SourceEditor::Text() const
{
    return textFromUtf8(utf8Text());
}

// New content, as a load puts it in: the old content is not kept for undo and the
// new one is not recorded as an insertion, so it cannot be undone into the one before
// it; it counts as unmodified and is shown from the top.
void SourceEditor::putContent(const QByteArray &utf8)
{
    // A document that is not text is not coloured as markup.
    m_lexer->setPlain(m_format.oneCharacterPerByte || utf8.contains('\0'));
    SendScintilla(SCI_SETUNDOCOLLECTION, 0);
    changeInBulk([&] {
        SendScintilla(SCI_CLEARALL);
        // Room for the text and a gap after it of more than the one byte that a
        // pointer to the whole text needs: with a gap of exactly one byte, the first
        // such request (a save, a replace, the checks) copies the whole text into a
        // larger buffer.
        constexpr long Gap = 4096;
        SendScintilla(SCI_ALLOCATE, long(utf8.size()) + Gap);
        if (!utf8.isEmpty())
            SendScintilla(SCI_APPENDTEXT, uintptr_t(utf8.size()), utf8.constData());
        m_lexer->forgetText();
    });
    SendScintilla(SCI_SETUNDOCOLLECTION, 1);
    SendScintilla(SCI_EMPTYUNDOBUFFER);
    setUnmodified();
    // Caret and view to the top. Not SCI_DOCUMENTSTART: making the caret visible
    // lays out its whole line, seconds for the one line of a large minified page.
    SendScintilla(SCI_SETEMPTYSELECTION, 0);
    SendScintilla(SCI_SETFIRSTVISIBLELINE, 0);
    SendScintilla(SCI_SETXOFFSET, 0);
}

void SourceEditor::setText(const QString &text)
{
    putContent(utf8FromText(text));
}

void SourceEditor::replaceAll(const QString &text)
{
    replaceAllUtf8(utf8FromText(text));
}

namespace {

// Whether the byte at index continues a UTF-8 character (the end is no byte).
bool continuesCharacter(QByteArrayView bytes, qsizetype index)
{
    return index < bytes.size() && (uchar(bytes[index]) & 0xC0) == 0x80;
}

} // namespace

void SourceEditor::replaceAllUtf8(const QByteArray &utf8)
{
    // Only the stretch that changes is replaced, from the first changed character
    // to the last: undo and redo then take the caret and the view to the change,
    // and keep no copy of the text around it.
    const QByteArrayView old = utf8Text();
    const qsizetype common = std::min(old.size(), utf8.size());
    qsizetype head =
        std::mismatch(old.begin(), old.begin() + common, utf8.begin()).first - old.begin();
    if (head == old.size() && head == utf8.size())
        return; // nothing changes
    while (head > 0 && (continuesCharacter(old, head) || continuesCharacter(utf8, head)))
        --head;
    qsizetype tail = 0;
    while (tail < common - head && old[old.size() - 1 - tail] == utf8[utf8.size() - 1 - tail])
        ++tail;
    while (tail > 0 && (continuesCharacter(old, old.size() - tail) ||
                        continuesCharacter(utf8, utf8.size() - tail)))
        --tail;
    const Range changed{long(head), long(old.size() - tail)};
    const QByteArrayView replacement = QByteArrayView(utf8).sliced(head, utf8.size() - tail - head);

    const long firstLine = SendScintilla(SCI_GETFIRSTVISIBLELINE);
    const long caret = SendScintilla(SCI_GETCURRENTPOS);
    const long caretLine = SendScintilla(SCI_LINEFROMPOSITION, caret);
    const long caretColumn = SendScintilla(SCI_GETCOLUMN, caret);
    beginUndoAction();
    changeInBulk([&] {
        replaceRange(changed, replacement);
        m_lexer->noteReplaced(changed.start, changed.end - changed.start, long(replacement.size()));
    });
    endUndoAction();
    // The same line and column, or the nearest that the new text has; never inside
    // a character.
    const long line = std::min(caretLine, SendScintilla(SCI_GETLINECOUNT) - 1);
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_FINDCOLUMN, line, caretColumn));
    SendScintilla(SCI_SETFIRSTVISIBLELINE, firstLine);
}

long SourceEditor::utf8Length() const
{
    return SendScintilla(SCI_GETLENGTH);
}

SourceEditor::Range SourceEditor::selection() const
{
    return {long(SendScintilla(SCI_GETSELECTIONSTART)), long(SendScintilla(SCI_GETSELECTIONEND))};
}

void SourceEditor::select(Range range)
{
    SendScintilla(SCI_SETSEL, static_cast<unsigned long>(range.start), range.end);
}

long SourceEditor::caretPosition() const
{
    return long(SendScintilla(SCI_GETCURRENTPOS));
}

long SourceEditor::topPosition() const
{
    const long line =
        long(SendScintilla(SCI_DOCLINEFROMVISIBLE, SendScintilla(SCI_GETFIRSTVISIBLELINE)));
    return long(SendScintilla(SCI_POSITIONFROMLINE, static_cast<unsigned long>(line)));
}

void SourceEditor::showAtTop(long position)
{
    const long line =
        long(SendScintilla(SCI_LINEFROMPOSITION, static_cast<unsigned long>(position)));
    SendScintilla(SCI_SETFIRSTVISIBLELINE,
                  SendScintilla(SCI_VISIBLEFROMDOCLINE, static_cast<unsigned long>(line)));
}

SourceEditor::Range SourceEditor::findUtf8(QByteArrayView needle, long from, long to,
                                           bool matchCase, bool wholeWord) const
{
    int flags = 0;
    if (matchCase)
        flags |= SCFIND_MATCHCASE;
    if (wholeWord)
        flags |= SCFIND_WHOLEWORD;
    SendScintilla(SCI_SETSEARCHFLAGS, flags);
    SendScintilla(SCI_SETTARGETRANGE, static_cast<unsigned long>(from), to);
    const long start = SendScintilla(SCI_SEARCHINTARGET, uintptr_t(needle.size()), needle.data());
    if (start < 0)
        return {-1, -1};
    return {start, long(SendScintilla(SCI_GETTARGETEND))};
}

QVariant SourceEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The component places the caret in its viewport, and an input method asks
    // this widget: the viewport's place inside it (the frame, and a bar kept
    // above the text) is added, so that the candidate window opens at the caret.
    QVariant answer = QsciScintilla::inputMethodQuery(query);
    if ((query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) && answer.isValid())
        return answer.toRectF().translated(viewport()->pos());
    return answer;
}

SourceEditor::Range SourceEditor::composingRange() const
{
    // The component marks the text being composed with its input method indicators.
    Range composing{-1, -1};
    const long length = SendScintilla(SCI_GETLENGTH);
    for (int indicator = INDIC_IME; indicator <= INDIC_IME_MAX; ++indicator) {
        for (long at = 0; at < length;) {
            const long end = SendScintilla(SCI_INDICATOREND, indicator, at);
            if (end <= at)
                break;
            if (SendScintilla(SCI_INDICATORVALUEAT, indicator, at) != 0) {
                composing.start = composing.start < 0 ? at : std::min(composing.start, at);
                composing.end = std::max(composing.end, end);
            }
            at = end;
        }
    }
    return composing;
}

QList<SourceEditor::Range> SourceEditor::selectedRanges() const
{
    QList<Range> ranges;
    const long count = SendScintilla(SCI_GETSELECTIONS);
    for (long i = 0; i < count; ++i) {
        const Range range{long(SendScintilla(SCI_GETSELECTIONNSTART, i)),
                          long(SendScintilla(SCI_GETSELECTIONNEND, i))};
        if (range.end > range.start)
            ranges.append(range);
    }
    std::sort(ranges.begin(), ranges.end(),
              [](const Range &a, const Range &b) { return a.start < b.start; });
    return ranges;
}

QByteArrayView SourceEditor::utf8Range(Range range) const
{
    if (range.end <= range.start)
        return {};
    // Scintilla returns the address as its integer result.
    const long address = SendScintilla(SCI_GETRANGEPOINTER, range.start, range.end - range.start);
    return {reinterpret_cast<const char *>(address), range.end - range.start};
}

void SourceEditor::replaceRangesUtf8(const QList<Range> &ranges, const QList<QByteArray> &texts)
{
    if (ranges.isEmpty())
        return;
    beginUndoAction();
    // From the last to the first, so that each stretch is still where it was found.
    for (qsizetype i = ranges.size() - 1; i >= 0; --i)
        replaceRange(ranges.at(i), texts.at(i));
    endUndoAction();
}

void SourceEditor::replaceRange(Range range, QByteArrayView utf8)
{
    SendScintilla(SCI_SETTARGETRANGE, range.start, range.end);
    // Scintilla wants an address even for no text.
    SendScintilla(SCI_REPLACETARGET, uintptr_t(utf8.size()), utf8.isEmpty() ? "" : utf8.data());
}

DocumentFormat SourceEditor::Format() const
{
    return m_format;
}

// Lines the user starts end the way most lines of the document end.
void SourceEditor::setFormat(const DocumentFormat &format)
{
    m_format = format;
    setEolMode(eolModeFor(format.newLine));
}

Status SourceEditor::LoadFile(const QString &path)
{
    // A UTF-8 document reaches the editor's UTF-8 storage as it was read.
    DecodedUtf8Document document;
    const Status loaded = loadDocumentAsUtf8(path, &document);
    if (!loaded)
        return loaded;
    setFormat(document.format);
    putContent(document.utf8);
    return Status::success();
}

// Only plain text is ever written: the editor holds no formatting to save, whatever
// file type the caller names. An empty text gives an empty file, without a byte
// order mark.
Status SourceEditor::SaveFile(const QString &path, int fileType)
{
    Q_UNUSED(fileType);
    // The storage is handed to the codec as it is: a UTF-8 document is written
    // without a round trip through UTF-16.
    const Status saved = saveDocumentFromUtf8(path, utf8Text(), m_format);
    if (saved)
        setUnmodified();
    return saved;
}

QString SourceEditor::SelText() const
{
    return textFromUtf8(utf8SelText());
}

QByteArrayView SourceEditor::utf8Text() const
{
    const long length = SendScintilla(SCI_GETLENGTH);
    if (length <= 0)
        return {};
    return {static_cast<const char *>(SendScintillaPtrResult(SCI_GETCHARACTERPOINTER)), length};
}

QByteArrayView SourceEditor::utf8SelText() const
{
    return utf8Range(
        {long(SendScintilla(SCI_GETSELECTIONSTART)), long(SendScintilla(SCI_GETSELECTIONEND))});
}

// The selection alone is replaced, the caret then stands after the new text.
// Without a selection nothing happens.
void SourceEditor::setSelText(const QString &text)
{
    setSelUtf8(utf8FromText(text));
}

void SourceEditor::setSelUtf8(QByteArrayView utf8)
{
    const long start = SendScintilla(SCI_GETSELECTIONSTART);
    const long end = SendScintilla(SCI_GETSELECTIONEND);
    if (end <= start)
        return;
    replaceRange({start, end}, utf8);
    SendScintilla(SCI_GOTOPOS, SendScintilla(SCI_GETTARGETEND));
}

bool SourceEditor::isModified() const
{
    return SendScintilla(SCI_GETMODIFY) != 0;
}

void SourceEditor::setUnmodified()
{
    SendScintilla(SCI_SETSAVEPOINT);
}

// Scintilla reports every change to QsciScintilla, which copies the text changed and
// converts it to a QString for accessibility: for a change of the whole content of a
// large document those reports cost more than the change itself. A change of the
// whole content runs with the reports masked (QsciScintilla acts on none but the
// text changes, and on fold changes when folding, which this editor does not use);
// the editor's own signals follow it once. The change tells the lexer itself.
void SourceEditor::changeInBulk(const std::function<void()> &change)
{
    const long linesBefore = SendScintilla(SCI_GETLINECOUNT);
    const long lengthBefore = SendScintilla(SCI_GETLENGTH);
    const long mask = SendScintilla(SCI_GETMODEVENTMASK);
    SendScintilla(SCI_SETMODEVENTMASK, 0L);
    change();
    SendScintilla(SCI_SETMODEVENTMASK, mask);
    fitPositionCache();
    if (lengthBefore > 0 || SendScintilla(SCI_GETLENGTH) > 0)
        emit textChanged();
    if (SendScintilla(SCI_GETLINECOUNT) != linesBefore)
        emit linesChanged();
}

// Scintilla lays out a whole line whenever any of it is shown or changed, measuring
// every piece of it; short pieces (the tags and words of a minified page) are kept
// in its position cache. With the default of 1024 entries, typing one character in
// a 5 MB line measures all of it again (seconds); with an entry for every few bytes
// of the document the pieces are found again and a key press takes a fraction of
// that. The cache grows with the document (16 bytes an entry, allocated at once) and
// never shrinks below Scintilla's default.
void SourceEditor::fitPositionCache()
{
    constexpr long Fewest = 1024;
    constexpr long Most = 1L << 20;
    constexpr long BytesPerEntry = 5;
    const long wanted =
        std::clamp(long(SendScintilla(SCI_GETLENGTH)) / BytesPerEntry, Fewest, Most);
    // Resizing empties the cache: only a change of size is worth it.
    const long current = SendScintilla(SCI_GETPOSITIONCACHE);
    if (wanted > current || wanted < current / 4)
        SendScintilla(SCI_SETPOSITIONCACHE, wanted);
}

void SourceEditor::updateLineNumberWidth()
{
    const int digits = int(QString::number(std::max(lines(), 1)).size());
    setMarginWidth(0, QString(digits + 1, u'9'));
}

void SourceEditor::reserveBelowText(const QWidget *bar, int pixels)
{
    auto held = std::find_if(m_barsBelow.begin(), m_barsBelow.end(),
                             [bar](const auto &entry) { return entry.first == bar; });
    if (held == m_barsBelow.end())
        m_barsBelow.prepend({bar, pixels});
    else
        held->second = pixels;
    int total = 0;
    for (const auto &entry : std::as_const(m_barsBelow))
        total += entry.second;
    setViewportMargins(0, viewportMargins().top(), 0, total);
}

int SourceEditor::offsetBelowText(const QWidget *bar) const
{
    int offset = 0;
    for (const auto &entry : m_barsBelow) {
        if (entry.first == bar)
            break;
        offset += entry.second;
    }
    return offset;
}

void SourceEditor::placeBelowText(QWidget *bar, const QWidget *textArea, int height)
{
    if (bar->isHidden()) {
        reserveBelowText(bar, 0);
        return;
    }
    reserveBelowText(bar, height);
    const QRect text = textArea->geometry();
    bar->setGeometry(text.left(), text.bottom() + 1 + offsetBelowText(bar), text.width(), height);
    bar->raise();
}
