// Source and page, mapped both ways: the element whose source holds the
// editor's caret is outlined in the preview, a Ctrl+click on an element of the
// preview selects its start tag in the editor, and, while scrolling together,
// scrolling one side scrolls the other to the same element. It works whenever
// the page shown is made of the editor's text: the live preview, or the page
// navigated to while it is the editor's document as saved.
#pragma once

#include "components/sourcemarks.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class BrowserView;
class SourceEditor;

class SourceLink : public QObject {
    Q_OBJECT
public:
    // pageIsSource says whether the page the preview shows is made of the
    // editor's text.
    SourceLink(SourceEditor *editor, BrowserView *browser, std::function<bool()> pageIsSource,
               QObject *parent = nullptr);

    bool scrollsTogether() const { return m_together; }
    void setScrollTogether(bool together);

    // The page shown changed (loaded, or changed in place): the caret's element
    // is outlined again.
    void pageChanged();

private:
    void textChanged();
    void caretMoved();
    void outlineCaret();
    bool beforeFirstTag(long position);
    void pointed(qsizetype start);
    void editorScrolled();
    void pageScrolled(qsizetype start);
    quint64 version() const;
    const sourcemarks::Marked &marks();
    // How long the outline waits: a long text is marked and matched again once
    // the typing pauses.
    int pauseAfterEdit() const;

    SourceEditor *m_editor;
    BrowserView *m_browser;
    std::function<bool()> m_pageIsSource;
    quint64 m_version = 1;
    quint64 m_markedVersion = 0;
    sourcemarks::Marked m_marks;
    // The caret's element is outlined when this ends: at once after a move, or
    // once an edit has paused.
    QTimer m_outline;
    QElapsedTimer m_lastEdit;
    // The text as last outlined, and whether the next outline shows its element
    // when out of sight: after a move of the caret alone, not after typing, which
    // leaves the page where it is.
    quint64 m_outlinedVersion = 0;
    bool m_reveal = false;
    bool m_together = false;
    // When the program last scrolled each side.
    QElapsedTimer m_editorDriven;
    QElapsedTimer m_pageDriven;
};
