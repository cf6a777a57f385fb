// RichTextBox1: the source editor, a QsciScintilla with HTML colouring, line
// numbers and UTF-8 storage, behind the plain-text contract.
#pragma once

#include "components/plaintextdocument.h"

#include <Qsci/qsciscintilla.h>

#include <functional>

class HtmlLexer;

class SourceEditor : public QsciScintilla, public PlainTextDocument {
    Q_OBJECT
public:
    explicit SourceEditor(QWidget *parent = nullptr);

    QString Text() const override;
    void setText(const QString &text) override;
    DocumentFormat Format() const override;
    void setFormat(const DocumentFormat &format) override;
    Status LoadFile(const QString &path) override;
    Status SaveFile(const QString &path, int fileType = 1) override;

    // Replaces the whole content as an edit of the document (a replacement of every
    // occurrence): one step that undo takes back, marked as modified, the view kept
    // where it was as far as the new text allows. setText, by contrast, puts in a new
    // content: no undo back into the old one, unmodified, shown from the top.
    void replaceAll(const QString &text);

    // The text of the selection; setting it replaces the selection alone (an empty
    // selection stays empty and nothing is inserted when nothing is selected).
    QString SelText() const;
    void setSelText(const QString &text);

    // The text and the selection's text as the editor stores them, in UTF-8. The view
    // stays valid until the text next changes.
    QByteArrayView utf8Text() const;
    QByteArrayView utf8SelText() const;
    // replaceAll and setSelText given UTF-8.
    void replaceAllUtf8(const QByteArray &utf8);
    void setSelUtf8(QByteArrayView utf8);

    // A stretch of the UTF-8 storage, from start up to end, in bytes.
    struct Range {
        long start;
        long end;
    };
    // The selected stretches in document order, empty ones left out: one for a
    // plain selection, one a line for a rectangular one, one for each of several.
    QList<Range> selectedRanges() const;
    // The length of the UTF-8 storage, in bytes.
    long utf8Length() const;
    // The selection's stretch (the main selection), and selecting a stretch.
    Range selection() const;
    // Selects from range.start to range.end, the caret at range.end.
    void select(Range range);
    long caretPosition() const;
    // The position at the start of the first line in view, and a line shown first.
    long topPosition() const;
    void showAtTop(long position);
    // The first stretch from `from` towards `to` (backwards when to < from) that
    // holds the UTF-8 needle, with the editor's own search; start -1 for none.
    Range findUtf8(QByteArrayView needle, long from, long to, bool matchCase, bool wholeWord) const;
    // The text an input method is composing and has not yet committed, which the
    // editor holds in place while it is composed; empty (start -1) when none.
    Range composingRange() const;
    QByteArrayView utf8Range(Range range) const;
    // Puts each text in the place of its stretch (in document order, none
    // overlapping another), as one step that undo takes back.
    void replaceRangesUtf8(const QList<Range> &ranges, const QList<QByteArray> &texts);

    // Puts a bar shown below the text in a strip kept free for it, this many
    // pixels high, or gives its strip back while it is hidden. textArea is the
    // editor's viewport, as the bar kept it when it was made. Several bars below
    // the text are stacked: the one that asked last nearest the text, so that
    // the first stays at the bottom edge.
    void placeBelowText(QWidget *bar, const QWidget *textArea, int height);
    // Keeps a strip of this many pixels free above the text, for a bar shown there.
    void reserveAboveText(int pixels)
    {
        setViewportMargins(0, pixels, 0, viewportMargins().bottom());
    }

    // True once the text differs from what was last loaded, saved or set.
    bool isModified() const;
    void setUnmodified();

protected:
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

private:
    void reserveBelowText(const QWidget *bar, int pixels);
    int offsetBelowText(const QWidget *bar) const;
    void putContent(const QByteArray &utf8);
    void changeInBulk(const std::function<void()> &change);
    void replaceRange(Range range, QByteArrayView utf8);
    void fitPositionCache();
    void updateLineNumberWidth();

    DocumentFormat m_format;
    HtmlLexer *m_lexer = nullptr;
    // The bars below the text and the height each keeps, top to bottom.
    QList<std::pair<const QWidget *, int>> m_barsBelow;
};
