// The source editor's colouring of HTML: the editor component asks for the styles
// of a range of lines and this lexer gives them from htmlstyling's scan, keeping
// the scan's state at the end of each line with that line, and inside long lines
// at resume points every few kilobytes (checkpoints). After an edit in a long
// line the scan starts again at the last checkpoint well before the edit, and
// stops at the first checkpoint after it that it reaches in the state it had
// there before: the styles from there on are the ones already shown.
#pragma once

#include "components/htmlstyling.h"

#include <Qsci/qscilexercustom.h>

#include <vector>

class HtmlLexer : public QsciLexerCustom {
    Q_OBJECT
public:
    explicit HtmlLexer(QObject *parent = nullptr);

    const char *language() const override;
    QString description(int style) const override;
    QColor defaultColor(int style) const override;
    QColor defaultPaper(int style) const override;
    void styleText(int start, int end) override;

    // A document that is not text (a binary file, one with NUL bytes) is shown
    // without colours: every byte gets the text style.
    void setPlain(bool plain);
    bool isPlain() const { return m_plain; }

    void setEditor(QsciScintilla *editor) override;

    // The editor tells of changes made while the component's change reports were
    // held back: a new content, and a stretch replaced.
    void forgetText();
    void noteReplaced(long position, long removed, long inserted);

private:
    struct Checkpoint {
        long position;
        htmlstyling::State state;
    };
    class Pass;

    void noteModification(int position, int type, int length, int linesAdded);
    void noteChange(long position, long removed, long inserted, bool linesChanged);

    bool m_plain = false;
    std::vector<unsigned char> m_styles; // kept between calls: no allocation per range
    // Resume points inside long lines, in document order, all before m_styledTo.
    std::vector<Checkpoint> m_checkpoints;
    // Up to where the styles were given by this lexer and still hold for the text
    // they were given for (moved with the edits since).
    long m_styledTo = 0;
    // The end of the text changed since it was last styled (0: none changed).
    long m_changedTo = 0;
    // The length of the text as the change reports told it.
    long m_length = 0;
    bool m_styling = false;
    QMetaObject::Connection m_modified;
};
