#include "components/htmllexer.h"

#include "components/htmlstyling.h"

#include <Qsci/qsciscintilla.h>

#include <QColor>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The colours of the usual HTML source view: blue tags, teal attribute names,
// purple values and entities, olive comments.
struct StyleLook {
    const char *description;
    QRgb color;
    QRgb paper;
};

constexpr QRgb White = 0xffffff;

constexpr StyleLook Looks[htmlstyling::StyleCount] = {
    {"Text", 0x000000, White},
    {"Tag", 0x000080, White},
    {"Attribute name", 0x008080, White},
    {"Unquoted value", 0x800080, White},
    {"Double-quoted value", 0x7f007f, White},
    {"Single-quoted value", 0x7f007f, White},
    {"Comment", 0x808000, White},
    {"Entity", 0x800080, White},
    {"Declaration", 0x000080, 0xefefff},
    {"Processing instruction or server code", 0x7f007f, 0xfff8e0},
    {"CDATA section", 0xa05000, White},
    {"Script or style contents", 0x303030, White},
};

bool isStyle(int style)
{
    return style >= 0 && style < htmlstyling::StyleNumbers;
}

// How many bytes of styles are handed to the editor component at once.
constexpr long StylingBatch = 1L << 20;

// How far apart the checkpoints inside a long line are, at least: after an edit
// about twice this is styled again.
constexpr long CheckpointSpacing = 4096;

} // namespace

// One run of styleText: keeps new checkpoints as the scan passes them, and ends
// the scan at an old one that it reaches in the state it had there.
class HtmlLexer::Pass final : public htmlstyling::ResumeWatcher {
public:
    Pass(const Checkpoint *candidates, const Checkpoint *candidatesEnd)
        : m_candidate(candidates), m_candidatesEnd(candidatesEnd)
    {
    }

    // Where the bytes given to the scan begin in the document, and where the next
    // checkpoint is kept, at or after.
    void begin(long base, long nextMark)
    {
        m_base = base;
        m_nextMark = nextMark;
    }
    qsizetype first() const { return std::max(0L, nextWanted() - m_base); }
    void endStops() { m_candidate = m_candidatesEnd; }
    std::vector<Checkpoint> &fresh() { return m_fresh; }

    qsizetype reached(qsizetype offset, htmlstyling::State state) override
    {
        const long at = m_base + long(offset);
        while (m_candidate != m_candidatesEnd && m_candidate->position < at)
            ++m_candidate;
        if (m_candidate != m_candidatesEnd && m_candidate->position == at) {
            if (m_candidate->state == state)
                return -1;
            ++m_candidate;
        }
        if (at >= m_nextMark) {
            m_fresh.push_back({at, state});
            m_nextMark = at + CheckpointSpacing;
        }
        return nextWanted() - m_base;
    }

private:
    long nextWanted() const
    {
        return m_candidate != m_candidatesEnd ? std::min(m_nextMark, m_candidate->position)
                                              : m_nextMark;
    }

    const Checkpoint *m_candidate;
    const Checkpoint *m_candidatesEnd;
    std::vector<Checkpoint> m_fresh;
    long m_base = 0;
    long m_nextMark = 0;
};

HtmlLexer::HtmlLexer(QObject *parent) : QsciLexerCustom(parent) {}

const char *HtmlLexer::language() const
{
    return "HTML";
}

QString HtmlLexer::description(int style) const
{
    return isStyle(style) ? QString::fromLatin1(Looks[htmlstyling::shownStyle(style)].description)
                          : QString();
}

QColor HtmlLexer::defaultColor(int style) const
{
    return isStyle(style) ? QColor(Looks[htmlstyling::shownStyle(style)].color)
                          : QsciLexerCustom::defaultColor(style);
}

QColor HtmlLexer::defaultPaper(int style) const
{
    return isStyle(style) ? QColor(Looks[htmlstyling::shownStyle(style)].paper)
                          : QsciLexerCustom::defaultPaper(style);
}

void HtmlLexer::setPlain(bool plain)
{
    m_plain = plain;
}

void HtmlLexer::setEditor(QsciScintilla *editor)
{
    disconnect(m_modified);
    QsciLexerCustom::setEditor(editor);
    forgetText();
    if (editor)
        m_modified =
            connect(editor, &QsciScintillaBase::SCN_MODIFIED, this,
                    [this](int position, int type, const char *, int length, int linesAdded) {
                        noteModification(position, type, length, linesAdded);
                    });
}

void HtmlLexer::forgetText()
{
    m_checkpoints.clear();
    m_styledTo = 0;
    m_changedTo = 0;
    m_length = editor() ? long(editor()->SendScintilla(QsciScintillaBase::SCI_GETLENGTH)) : 0;
}

void HtmlLexer::noteReplaced(long position, long removed, long inserted)
{
    // Whether lines came or went is not told: taken as if they did.
    noteChange(position, removed, inserted, true);
}

void HtmlLexer::noteModification(int position, int type, int length, int linesAdded)
{
    if (type & QsciScintillaBase::SC_MOD_INSERTTEXT) {
        noteChange(position, 0, length, linesAdded != 0);
    } else if (type & QsciScintillaBase::SC_MOD_DELETETEXT) {
        noteChange(position, length, 0, linesAdded != 0);
    } else if ((type & QsciScintillaBase::SC_MOD_CHANGESTYLE) && !m_styling) {
        // Styles given by someone else (the component clearing them): from there
        // on nothing that was styled is known to hold.
        m_styledTo = std::min(m_styledTo, long(position));
        m_checkpoints.erase(
            std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), m_styledTo,
                             [](const Checkpoint &c, long at) { return c.position < at; }),
            m_checkpoints.end());
    }
}

// The text from `position` on lost `removed` bytes and gained `inserted`: the
// checkpoints after the change move with the text after it. Those within a
// lookahead before it and inside it go; after a change of the line count, all
// from it on go too, since the scan's state at the end of each line is kept by
// line number.
void HtmlLexer::noteChange(long position, long removed, long inserted, bool linesChanged)
{
    m_length += inserted - removed;
    const long removedEnd = position + removed;
    const long shift = inserted - removed;
    auto moved = [&](long at) { return at >= removedEnd ? at + shift : std::min(at, position); };
    m_styledTo = moved(m_styledTo);
    m_changedTo = std::max(moved(m_changedTo), position + inserted);

    auto first = std::upper_bound(m_checkpoints.begin(), m_checkpoints.end(),
                                  position - htmlstyling::Lookahead,
                                  [](long at, const Checkpoint &c) { return at < c.position; });
    auto last =
        linesChanged
            ? m_checkpoints.end()
            : std::lower_bound(first, m_checkpoints.end(), removedEnd,
                               [](const Checkpoint &c, long at) { return c.position < at; });
    first = m_checkpoints.erase(first, last);
    for (; first != m_checkpoints.end(); ++first)
        first->position += shift;
}

// Called with start at the beginning of a line. Whole lines are styled, from the
// state kept with the line before or from the last checkpoint in the line that
// the change does not reach; the state at the end of each line is kept with it.
// The scan ends early at a checkpoint after the change that it reaches in the
// state it had there: the styles and line states from there on hold, and the
// component is told that they are styled without their being written again.
void HtmlLexer::styleText(int start, int end)
{
    QsciScintilla *const ed = editor();
    if (!ed)
        return;
    const long length = ed->SendScintilla(QsciScintillaBase::SCI_GETLENGTH);
    const long from = std::clamp(long(start), 0L, length);
    const long to = std::clamp(long(end), from, length);
    if (from >= to)
        return;
    if (m_plain) {
        startStyling(int(from));
        setStyling(int(to - from), htmlstyling::Text);
        return;
    }
    if (length != m_length)
        forgetText(); // a change not reported: nothing kept is known to hold

    const long firstLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, from);
    const long lineCount = ed->SendScintilla(QsciScintillaBase::SCI_GETLINECOUNT);
    const long lastLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, to - 1);
    auto lineStart = [&](long line) {
        return line >= lineCount
                   ? length
                   : long(ed->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    };
    auto lineState = [&](long line) {
        return line < 0 ? htmlstyling::StartState
                        : int(ed->SendScintilla(QsciScintillaBase::SCI_GETLINESTATE, line));
    };
    const long styledEnd = lineStart(lastLine + 1);

    auto byPosition = [](const Checkpoint &c, long at) { return c.position < at; };
    // The component puts its end of styling back to the first change.
    const long changedFrom =
        std::clamp(long(ed->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED)), from, to);
    long position = from;
    htmlstyling::State state = lineState(firstLine - 1);
    const auto restart = std::upper_bound(
        m_checkpoints.begin(), m_checkpoints.end(), changedFrom - htmlstyling::Lookahead,
        [](long at, const Checkpoint &c) { return at < c.position; });
    if (restart != m_checkpoints.begin() && std::prev(restart)->position >= from) {
        position = std::prev(restart)->position;
        state = std::prev(restart)->state;
    }
    const long restartAt = position;
    // Scintilla returns the address of the range as its integer result. It moves
    // the gap of its buffer to the range's start when the range holds the gap: the
    // range starts where the scan does, near the change, which is where the gap
    // is after typing.
    const auto *text = reinterpret_cast<const char *>(static_cast<quintptr>(ed->SendScintilla(
        QsciScintillaBase::SCI_GETRANGEPOINTER, restartAt, styledEnd - restartAt)));
    if (!text)
        return;
    const auto candidates = std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(),
                                             std::max(m_changedTo, restartAt), byPosition);
    Pass pass(m_checkpoints.data() + (candidates - m_checkpoints.begin()),
              m_checkpoints.data() + m_checkpoints.size());

    m_styling = true;
    startStyling(int(position));
    m_styles.clear();
    auto flush = [&] {
        if (!m_styles.empty())
            ed->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(m_styles.size()),
                              reinterpret_cast<const char *>(m_styles.data()));
        m_styles.clear();
    };
    long stoppedAt = -1; // where the scan ended at a checkpoint
    long skippedTo = -1; // and where styling went on after the stretch that holds
    size_t freshAtStop = 0;
    long nextMark = restartAt == from ? from + CheckpointSpacing : restartAt;
    for (long line = firstLine; position < styledEnd;) {
        const long next = std::clamp(lineStart(line + 1), position, styledEnd);
        const long size = next - position;
        const size_t offset = m_styles.size();
        m_styles.resize(offset + size_t(size));
        pass.begin(position, nextMark);
        qsizetype scanned = 0;
        state = htmlstyling::styleBytes(QByteArrayView(text + (position - restartAt), size), state,
                                        m_styles.data() + offset, pass.first(), pass, &scanned);
        if (scanned < size) {
            m_styles.resize(offset + size_t(scanned));
            flush();
            stoppedAt = position + long(scanned);
            freshAtStop = pass.fresh().size();
            pass.endStops();
            // What was styled before holds up to where it reached: styling goes on
            // from there, at the start of a line.
            const long skip = std::clamp(m_styledTo, stoppedAt, styledEnd);
            const long skipLine = ed->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, skip);
            if (skip < styledEnd && lineStart(skipLine) != skip) {
                // Not at a line start (never expected): the scan goes on instead.
                stoppedAt = -1;
                position += long(scanned);
                nextMark = position;
                continue;
            }
            skippedTo = skip;
            position = skip;
            line = skipLine;
            nextMark = position + CheckpointSpacing;
            if (position < styledEnd) {
                startStyling(int(position));
                state = lineState(line - 1);
            }
            continue;
        }
        if (line < lineCount && lineState(line) != state)
            ed->SendScintilla(QsciScintillaBase::SCI_SETLINESTATE, line, long(state));
        position = next;
        ++line;
        nextMark = position + CheckpointSpacing;
        if (long(m_styles.size()) >= StylingBatch || position >= styledEnd)
            flush();
    }
    if (skippedTo >= styledEnd)
        startStyling(int(styledEnd)); // the rest keeps its styles
    m_styling = false;

    // The checkpoints: the old ones before the restart, the new ones, and the old
    // ones in the stretch that holds.
    std::vector<Checkpoint> &fresh = pass.fresh();
    std::vector<Checkpoint> kept(
        m_checkpoints.begin(),
        std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), restartAt, byPosition));
    if (stoppedAt < 0) {
        kept.insert(kept.end(), fresh.begin(), fresh.end());
        m_styledTo = styledEnd;
    } else {
        kept.insert(kept.end(), fresh.begin(), fresh.begin() + long(freshAtStop));
        const auto holdFrom =
            std::lower_bound(m_checkpoints.begin(), m_checkpoints.end(), stoppedAt, byPosition);
        if (skippedTo < styledEnd) {
            kept.insert(kept.end(), holdFrom,
                        std::lower_bound(holdFrom, m_checkpoints.end(), skippedTo, byPosition));
            kept.insert(kept.end(), fresh.begin() + long(freshAtStop), fresh.end());
            m_styledTo = styledEnd;
        } else {
            kept.insert(kept.end(), holdFrom, m_checkpoints.end());
        }
    }
    m_checkpoints = std::move(kept);
    if (stoppedAt >= 0 || styledEnd >= m_changedTo)
        m_changedTo = 0;
}
