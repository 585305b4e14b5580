#include "platform/qt_message_dialog.h"

#include "platform/qt_text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

QStyle::StandardPixmap standardIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Warning: return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Error: return QStyle::SP_MessageBoxCritical;
    case MessageIcon::None: break;
    }
    return QStyle::SP_CustomBase;
}

QDialogButtonBox::ButtonRole role(Button b)
{
    switch (b) {
    case Button::Yes: return QDialogButtonBox::YesRole;
    case Button::No: return QDialogButtonBox::NoRole;
    case Button::Cancel: return QDialogButtonBox::RejectRole;
    case Button::Ok:
    case Button::Retry: return QDialogButtonBox::AcceptRole;
    case Button::None: break;
    }
    return QDialogButtonBox::InvalidRole;
}

QString normalizedLines(const std::string& text)
{
    QString s = toQString(text);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QChar('\r'), QChar('\n'));
    return s;
}

// A message box is read, not studied: its text gets at most this share of the screen's width.
constexpr int kWidthShare = 60;

} // namespace

QRect availableAreaFor(const QWidget* parent)
{
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

QtMessageDialog::QtMessageDialog(const Message& m, QWidget* parent, QRect available) : QDialog(parent)
{
    setObjectName(QStringLiteral("Meldung"));
    setWindowTitle(m.caption.empty() ? QApplication::applicationDisplayName() : toQString(m.caption));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row, 1);
    if (m.icon != MessageIcon::None) {
        auto* icon = new QLabel(this);
        const int extent = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon->setPixmap(style()->standardIcon(standardIcon(m.icon), nullptr, this).pixmap(extent, extent));
        icon->setAlignment(Qt::AlignTop);
        row->addWidget(icon, 0, Qt::AlignTop);
    }
    m_text = new QLabel(normalizedLines(m.text));
    m_text->setObjectName(QStringLiteral("Meldungstext"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("Meldungsbereich"));
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(true);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidget(m_text);
    m_area->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);
    // A font given to the text later (a style sheet, the box's own font) sizes the box anew.
    m_text->installEventFilter(this);
    row->addWidget(m_area, 1);

    m_buttonBox = new QDialogButtonBox(this);
    for (Button b : m.buttons) {
        QPushButton* pb = m_buttonBox->addButton(toQString(std::string(buttonText(b))), role(b));
        m_buttons[pb] = b;
        if (b == m.defaultButton) {
            pb->setDefault(true);
            pb->setFocus();
        }
    }
    layout->addWidget(m_buttonBox);
    m_answer = closeAnswer(m.buttons);
    connect(m_buttonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* clicked) {
        const auto it = m_buttons.find(clicked);
        if (it != m_buttons.end())
            m_answer = it->second;
        accept();
    });
    fitInto(available.isEmpty() ? availableAreaFor(parent) : available);
}

QAbstractButton* QtMessageDialog::button(Button which) const
{
    for (const auto& [widget, b] : m_buttons)
        if (b == which)
            return widget;
    return nullptr;
}

bool QtMessageDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_text && event->type() == QEvent::FontChange)
        refit();
    return QDialog::eventFilter(watched, event);
}

void QtMessageDialog::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refit();
}

void QtMessageDialog::refit()
{
    if (m_fitting || m_available.isEmpty())
        return;
    fitInto(m_available);
}

// The text wraps at a width that suits the screen; the box grows with the text up to the
// screen's height, and beyond that the text scrolls. A text that fits is measured in the font
// it is drawn in and gets the whole width its lines need, so that none of them wraps early, and
// no scroll bar: an as-needed bar, once shown while the box took its size, would stay and
// narrow the text until a line wrapped and the text scrolled.
void QtMessageDialog::fitInto(const QRect& available)
{
    m_fitting = true;
    m_available = available;
    // A style sheet or the parent's font decides the label's font when the box is polished.
    ensurePolished();
    m_text->ensurePolished();
    const QFontMetricsF metrics(m_text->font());
    qreal widest = 0;
    for (const QString& line : m_text->text().split(QChar('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int maxTextWidth = std::max(200, available.width() * kWidthShare / 100);
    const int needed = static_cast<int>(std::ceil(widest)) + 2;
    int textWidth = std::clamp(needed, std::min(260, maxTextWidth), maxTextWidth);
    if (needed <= maxTextWidth) {
        // The label lays its text out by itself; a few pixels more until no line wraps there.
        const int unwrapped = m_text->heightForWidth(std::max(20000, 4 * maxTextWidth));
        for (int extra = 0; extra < 8 && textWidth < maxTextWidth && m_text->heightForWidth(textWidth) > unwrapped; ++extra)
            ++textWidth;
    }
    const int textHeight = m_text->heightForWidth(textWidth);
    const int scrollBar = m_area->verticalScrollBar()->sizeHint().width();

    const QMargins margins = layout()->contentsMargins();
    const int chrome = margins.top() + margins.bottom() + layout()->spacing() + m_buttonBox->sizeHint().height();
    // The window frame around the box takes some of the screen too.
    const int frame = 40;
    const int maxAreaHeight = std::max(QFontMetrics(m_text->font()).height() * 3, available.height() - chrome - frame);
    const bool scrolls = textHeight > maxAreaHeight;
    m_area->setMinimumWidth(scrolls ? textWidth + scrollBar : textWidth);
    m_area->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_area->setMinimumHeight(std::min(textHeight, maxAreaHeight));
    m_area->setMaximumHeight(std::max(textHeight, m_area->minimumHeight()));
    setMaximumSize(available.size() - QSize(0, frame));
    layout()->activate();
    resize(sizeHint().boundedTo(maximumSize()));
    const QRect placed(available.center() - QPoint(width() / 2, height() / 2), size());
    move(std::clamp(placed.x(), available.left(), std::max(available.left(), available.right() - width())),
         std::clamp(placed.y(), available.top(), std::max(available.top(), available.bottom() - height() - frame)));
    m_fitting = false;
}

} // namespace platform
