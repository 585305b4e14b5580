/*
 * Edits the four page margins with a live preview of the sheet. Each spin box passes its value to
 * m_logic, which supplies the limits, the margin lines and the finished element, and then redraw
 * paints the preview again. The caller's element is assigned in BitBtn1Click, so cancelling skips
 * that step. EditPageSetup runs the dialog and returns true when it was accepted.
 */
#include "printing/qt_page_setup_dialog.h"

#include "planviews/qt_real_spin_edit.h"
#include "platform/dialog_service.h"
#include "platform/qt_text.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace korva {

Tseite::Tseite(QWidget* owner, tvformatelement2& element, const PageMetricsRecord& metrics)
    : FormWindow<QDialog>(owner), m_element(element), m_logic(element, metrics)
{
    setObjectName(QString::fromLatin1(kPageSetupFormName));
    setWindowTitle(QStringLiteral("Seite einrichten"));
    auto* form = new QFormLayout;
    // Each row holds the address of a member pointer because the spin box does not exist yet; the
    // loop creates it and stores it there.
    const struct {
        TSpinrEdit** spin;
        const char* name;
        const char* label;
        PageMargin margin;
    } edits[] = {
        {&SpinrEdit1, "SpinrEdit1", "Linker Seitenrand (cm)", PageMargin::Left},
        {&SpinrEdit2, "SpinrEdit2", "Oberer Seitenrand (cm)", PageMargin::Top},
        {&SpinrEdit3, "SpinrEdit3", "Rechter Seitenrand (cm)", PageMargin::Right},
        {&SpinrEdit4, "SpinrEdit4", "Unterer Seitenrand (cm)", PageMargin::Bottom},
    };
    for (const auto& edit : edits) {
        auto* spin = new TSpinrEdit(this);
        spin->setObjectName(QString::fromLatin1(edit.name));
        spin->SetDezimalen(2);
        spin->SetIncrement(0.1);
        const MarginRange range = m_logic.range(edit.margin);
        // The limits and the value come in hundredths of a centimetre: 250 is shown as 2.5.
        spin->SetMinValue(range.minimum / 100.0);
        spin->SetMaxValue(range.maximum / 100.0);
        // A value outside the limits stays as the layout has it until the user changes it.
        spin->SetValue(range.value / 100.0);
        const PageMargin margin = edit.margin;
        // Connected after SetValue, so the first fill cannot call redraw, which needs the Image1
        // created further down. The margin and the spin box are captured by value because the
        // table ends with the constructor.
        connect(spin, &TSpinrEdit::changed, this, [this, margin, spin] {
            // A text that is no number yet leaves the margin as it was.
            if (const std::optional<double> value = ParseGermanReal(spin->Text())) {
                m_logic.setMarginCm(margin, *value);
                redraw();
            }
        });
        form->addRow(platform::toQString(edit.label), spin);
        *edit.spin = spin;
    }
    Edit1 = new QLineEdit(platform::toQString(m_logic.pageSizeText()), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setToolTip(platform::toQString("Seitenma\xDF" "e k\xF6nnen nur mit 'Drucker einrichten' ver\xE4ndert werden"));
    form->addRow(platform::toQString("Seitenma\xDF" "e (cm)"), Edit1);

    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Abbrechen"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, &Tseite::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setMinimumSize(120, 120);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* left = new QVBoxLayout;
    left->addLayout(form);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    left->addLayout(buttons);
    left->addStretch(1);
    auto* box = new QHBoxLayout(this);
    box->addLayout(left);
    box->addWidget(Image1, 1);
    resize(560, 320);
    // Gives the label its first picture; it must come after Image1 is created.
    redraw();
    platform::centreBelowStrip(*this);
}

void Tseite::BitBtn1Click()
{
    // Writes through the reference to the caller's element, before accept ends the dialog.
    m_element = m_logic.result();
    accept();
}

// The preview is scaled to the label, so a new dialog size needs a new drawing.
void Tseite::resizeEvent(QResizeEvent* event)
{
    FormWindow<QDialog>::resizeEvent(event);
    redraw();
}

void Tseite::redraw()
{
    int w = 0, h = 0;
    // Leaves 4 pixels free in each direction. The lower limit of 1 keeps the size passed on
    // positive: a label 3 pixels wide would otherwise give -1.
    PageSetupLogic::DrawingSize(std::max(1, Image1->width() - 4), std::max(1, Image1->height() - 4), m_logic.metrics(), w, h);
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::white);
    QPainter painter(&pixmap);
    // A paper size of 0 is raised to 1, so the scale below never divides by zero.
    const double W = std::max<int>(1, m_logic.metrics().PaperWidth), H = std::max<int>(1, m_logic.metrics().PaperHeight);
    // From here on coordinates are in paper units, so the margin lines need no conversion. Paper
    // 2100 wide in a drawing of 210 pixels gives a factor of 0.1.
    painter.scale(w / W, h / H);
    // A pen of width 0 is cosmetic in Qt: it stays one pixel wide whatever the scale.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::white);
    // W / w is one pixel in paper units. With 2100 and 210 the frame ends at 2090, which is pixel
    // 209, the last column.
    painter.drawRect(QRectF(0, 0, W - W / w, H - H / h));
    painter.setPen(QPen(Qt::gray, 0));
    for (const PageDrawingLine& line : m_logic.marginLines())
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    // Painting must be finished before the label takes over the pixmap.
    painter.end();
    Image1->setPixmap(pixmap);
}

bool EditPageSetup(QWidget* owner, tvformatelement2& element)
{
    Tseite dialog(owner, element);
    const int result = platform::dialogs().modal({kPageSetupFormName, &dialog, [&dialog] { return dialog.exec(); }});
    return result == QDialog::Accepted;
}

} // namespace korva
