#include "components/pagemap.h"

#include "components/scripttext.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

using namespace Qt::StringLiterals;

namespace {

// The outline drawn over the element: a frame with a light fill, which lets the
// page be seen through it and the pointer reach it.
class Outline : public QWidget {
public:
    explicit Outline(QWidget *parent) : QWidget(parent)
    {
        setObjectName(u"sourceOutline"_s);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QColor blue(0x1a, 0x73, 0xe8);
        QColor fill = blue;
        fill.setAlpha(36);
        painter.fillRect(rect().adjusted(2, 2, -2, -2), fill);
        painter.setPen(QPen(blue, 2));
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
};

// The element's frame drawn this far outside its box.
constexpr int OutlineMargin = 2;

} // namespace

// The script that maps a page to its source, read once.
static const QString &mapScript()
{
    static const QString script = ownScript(u"sourcemap.js"_s);
    return script;
}

static QString noteCall(const sourcemarks::Marked &marks)
{
    return mapScript() + u"("_s + scriptString(QString::fromUtf8(marks.text)) + u","_s +
           QString::fromLatin1(marks.endTags) + u")"_s;
}

// The outline is a widget beside the view, over it, made when first needed: a
// widget of ours among the engine's own ones kept a live view from showing a
// page again after its process was stopped.
PageMap::PageMap(QWebEngineView *view) : QObject(view), m_view(view)
{
    view->installEventFilter(this);
    for (QObject *child : view->children()) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
    pageChanged();
}

bool PageMap::mapped() const
{
    return m_source.version && m_source.version() != 0;
}

void PageMap::pageChanged()
{
    ++m_change;
    connect(m_view->page(), &QWebEnginePage::scrollPositionChanged, this, &PageMap::followScroll,
            Qt::UniqueConnection);
}

void PageMap::ask(const QString &call, const std::function<void(const QVariant &)> &then,
                  bool again)
{
    QWebEnginePage *page = m_view->page();
    const quint64 version = m_source.version ? m_source.version() : 0;
    if (!version || !page)
        return;
    QString script;
    if (page != m_notedPage || m_notedChange != m_change || m_notedVersion != version) {
        script = noteCall(m_source.marks()) + u";\n"_s;
        m_notedPage = page;
        m_notedChange = m_change;
        m_notedVersion = version;
    }
    // The answer comes in a list: a page deleted meanwhile answers nothing (an
    // invalid value) while the view around it may be going too.
    script += u"[window.__tolvaneMap ? window.__tolvaneMap."_s + call + u" : 'stale']"_s;
    const QPointer<PageMap> self(this);
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [self, call, then, again](const QVariant &answers) {
                            if (!self || !answers.isValid())
                                return;
                            const QVariant answer = answers.toList().value(0);
                            if (answer.toString() == u"stale") {
                                self->m_notedPage = nullptr;
                                if (again)
                                    self->ask(call, then, false);
                                else
                                    then(QVariant());
                                return;
                            }
                            then(answer);
                        });
}

void PageMap::outline(qsizetype offset, bool reveal)
{
    if (offset < 0 || !mapped()) {
        showAnswer(QVariant());
        return;
    }
    ask(u"outline(%1, %2)"_s.arg(offset).arg(reveal ? u"true"_s : u"false"_s),
        [this](const QVariant &answer) { showAnswer(answer); });
}

void PageMap::hideOutline()
{
    m_hasOutline = false;
    if (m_outline)
        m_outline->hide();
}

QWidget *PageMap::outlineWidget()
{
    if (!m_outline)
        m_outline = new Outline(m_view->parentWidget() ? m_view->parentWidget() : m_view);
    return m_outline;
}

void PageMap::scrollTo(qsizetype offset)
{
    if (mapped())
        ask(u"scrollTo(%1)"_s.arg(offset), [](const QVariant &) {});
}

QRect PageMap::outlineRect() const
{
    return m_hasOutline ? m_outlineRect : QRect();
}

// The outline over the view where the element stands, cut to the view; hidden
// while the element is out of sight.
void PageMap::placeOutline()
{
    QWidget *outline = outlineWidget();
    const QRect view = outline->parentWidget() == m_view ? m_view->rect() : m_view->geometry();
    const QRect shown = m_outlineRect.translated(view.topLeft()) & view;
    if (shown.isEmpty() || !m_view->isVisible()) {
        outline->hide();
        return;
    }
    outline->setGeometry(shown);
    outline->raise();
    outline->show();
}

// An answer's element outlined where it stands, in the view's pixels.
void PageMap::showAnswer(const QVariant &answer)
{
    const QVariantMap element = answer.toMap();
    const QVariantList box = element.value(u"rect"_s).toList();
    m_outlinedStart = element.isEmpty() ? -1 : element.value(u"start"_s).toLongLong();
    if (box.size() != 4) {
        hideOutline();
    } else {
        const qreal zoom = m_view->page()->zoomFactor();
        const QRectF shown(box[0].toReal() * zoom, box[1].toReal() * zoom, box[2].toReal() * zoom,
                           box[3].toReal() * zoom);
        m_outlineRect = shown.toAlignedRect().adjusted(-OutlineMargin, -OutlineMargin,
                                                       OutlineMargin, OutlineMargin);
        m_hasOutline = true;
        placeOutline();
    }
    emit outlined();
}

// The page scrolled: the outline goes along, and the element now at the top
// is told while the scrolling is followed. One question at a time: a scroll
// that comes meanwhile asks again once the answer is in.
void PageMap::followScroll()
{
    if (!mapped() || (!m_hasOutline && !m_followScroll))
        return;
    if (m_scrollAsked) {
        m_scrollAgain = true;
        return;
    }
    m_scrollAsked = true;
    m_scrollAgain = false;
    const bool follow = m_followScroll;
    ask(u"scrolled()"_s, [this, follow](const QVariant &answer) {
        m_scrollAsked = false;
        if (m_scrollAgain) {
            followScroll();
            return;
        }
        const QVariantList both = answer.toList();
        if (m_hasOutline)
            showAnswer(QVariantMap{{u"start"_s, m_outlinedStart}, {u"rect"_s, both.value(0)}});
        const QVariantMap top = both.value(1).toMap();
        if (follow && !top.isEmpty())
            emit scrolled(top.value(u"start"_s).toLongLong());
    });
}

QPoint PageMap::pagePoint(const QPointF &viewPoint) const
{
    const qreal zoom = m_view->page()->zoomFactor();
    return (viewPoint / (zoom > 0 ? zoom : 1)).toPoint();
}

bool PageMap::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::ChildAdded: {
            QObject *child = static_cast<QChildEvent *>(event)->child();
            if (child != m_outline && child->isWidgetType())
                child->installEventFilter(this);
            break;
        }
        case QEvent::Move:
        case QEvent::Resize:
            if (m_hasOutline)
                placeOutline();
            break;
        case QEvent::Hide:
            hideOutline();
            break;
        default:
            break;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !(mouse->modifiers() & Qt::ControlModifier) ||
            !mapped())
            return false;
        // The page never sees the click: a link under it is not followed.
        m_swallowRelease = true;
        const QPoint at = pagePoint(mouse->position());
        ask(u"at(%1, %2)"_s.arg(at.x()).arg(at.y()), [this](const QVariant &answer) {
            showAnswer(answer);
            const QVariantMap element = answer.toMap();
            if (!element.isEmpty())
                emit pointed(element.value(u"start"_s).toLongLong());
        });
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (m_swallowRelease) {
            m_swallowRelease = false;
            return true;
        }
        return false;
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!(mouse->modifiers() & Qt::ControlModifier) || m_hoverAsked || !mapped())
            return false;
        m_hoverAsked = true;
        const QPoint at = pagePoint(mouse->position());
        ask(u"at(%1, %2)"_s.arg(at.x()).arg(at.y()), [this](const QVariant &answer) {
            m_hoverAsked = false;
            showAnswer(answer);
        });
        return false;
    }
    default:
        return false;
    }
}
