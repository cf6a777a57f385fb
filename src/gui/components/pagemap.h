// The page's side of mapping a page to its source: for a view whose page is
// made of the editor's text, it outlines the element whose source holds a
// place, finds the element at a point, and follows the page's scrolling. The
// outline is a widget of the program over the view (beside it, in the view's
// parent), so the page's layout, its styles and its scripts see nothing of it.
//
// While Ctrl is held over the page, the element under the pointer is outlined;
// a Ctrl+click goes to the program in place of the page, which says which
// element was clicked (pointed).
#pragma once

#include "components/browserview.h"

#include <QObject>
#include <QPointer>
#include <QRect>

class QWebEnginePage;
class QWebEngineView;
class QWidget;

class PageMap : public QObject {
    Q_OBJECT
public:
    explicit PageMap(QWebEngineView *view);

    void setSource(const PageSource &source) { m_source = source; }
    // The element whose source holds offset, outlined (none for -1), and
    // scrolled into view when out of sight if reveal is set.
    void outline(qsizetype offset, bool reveal = true);
    void hideOutline();
    // The page scrolled to the element whose source begins last at or before offset.
    void scrollTo(qsizetype offset);
    // Whether the page's own scrolling is told (scrolled).
    void setFollowScroll(bool follow) { m_followScroll = follow; }
    // The page shown is another: its elements are matched again when next needed.
    void pageChanged();

    // Where the outline stands, in the view's pixels (out of sight when the
    // element is); empty when no element is outlined.
    QRect outlineRect() const;
    QWidget *outlineWidget();
    // Where the start tag of the element outlined last begins; -1 for none.
    qsizetype outlinedStart() const { return m_outlinedStart; }
    QWebEngineView *view() const { return m_view; }

signals:
    // An element was outlined, or the outline taken away, as the page answered.
    void outlined();
    // A Ctrl+click on an element: where its start tag begins in the source.
    void pointed(qsizetype start);
    // The page was scrolled: the element now at its top.
    void scrolled(qsizetype start);

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool mapped() const;
    // Runs a call of the map in the page, with the source noted first when the
    // page or the source changed since; then has the answer, unless it was
    // "stale", in which case the call is made once more after noting again.
    void ask(const QString &call, const std::function<void(const QVariant &)> &then,
             bool again = true);
    void showAnswer(const QVariant &answer);
    void placeOutline();
    void followScroll();
    QPoint pagePoint(const QPointF &viewPoint) const;

    QWebEngineView *m_view;
    QWidget *m_outline = nullptr;
    // An element is outlined, and where its outline stands, in the view.
    bool m_hasOutline = false;
    QRect m_outlineRect;
    PageSource m_source;
    // What the page noted last: the page, its change count and the source's version.
    QPointer<QWebEnginePage> m_notedPage;
    int m_notedChange = -1;
    quint64 m_notedVersion = 0;
    int m_change = 0;
    qsizetype m_outlinedStart = -1;
    bool m_followScroll = false;
    bool m_scrollAsked = false;
    bool m_scrollAgain = false;
    bool m_hoverAsked = false;
    // A Ctrl+click taken from the page: its release goes nowhere either.
    bool m_swallowRelease = false;
};
