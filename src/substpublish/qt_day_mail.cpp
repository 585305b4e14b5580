/*
 * Builds the dialog that mails a day's substitution messages to teachers, and an entry point that
 * can send one teacher's message without showing the dialog. The settings are held in m_values and
 * the addresses in m_mailAddresses; takeConnectionFields and storeAddressCell bring them up to
 * date from the widgets. ComposeDayMail writes a message into the page "Nachricht" and sendShown
 * sends what that page holds at that moment, so single and mass mailing both pass through the same
 * fields. Closing the dialog runs done, which writes settings, addresses and password back.
 */
#include "substpublish/qt_day_mail.h"

#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "planviews/qt_manual_key.h"
#include "planviews/qt_manual_window.h"
#include "planviews/qt_plan_fonts.h"
#include "platform/dialog_service.h"
#include "platform/qt_certificate_row.h"
#include "platform/qt_text.h"
#include "printing/qt_field_dialog.h"
#include "printing/teacher_mail_logic.h"
#include "substdata/day_records.h"
#include "substpublish/qt_network_progress.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace korva {

namespace {

// Program text is held in CP1252 and widget text in Unicode. Text crosses between the two through
// this pair, so a literal such as "K\xFCrzel" must go through ToQ and not through QStringLiteral.
QString ToQ(const std::string& cp1252) { return platform::toQString(cp1252); }
std::string FromQ(const QString& text) { return platform::fromQString(text); }

void WarnMail(const std::string& text) { platform::dialogs().message({text, {}, platform::MessageIcon::Warning}); }

} // namespace

// The settings are read in the initialiser list because the widgets below take their first values
// from m_values. The context, the day and the settings file are kept as references and must
// outlive the dialog.
TEPost2::TEPost2(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile& settings)
    : platform::FormWindow<QDialog>(owner)
    , m_ctx(ctx)
    , m_day(day)
    , m_settings(settings)
    , m_values(ReadDayMailSettings(settings))
{
    setObjectName(QStringLiteral("TEPost2"));
    setWindowTitle(QStringLiteral("EMail-Versand"));
    // The window speaks in the font of the windows' labels; its measures follow that font.
    ApplyLabelFont(*this);
    resize(640, 480);
    // Comes after resize, so that 640 by 480 is only the starting size for a placement not yet
    // stored. done saves under the same section name "Mail".
    RestoreFormPlacement(settings, *this, "Mail");
    // Without a plan the address list stays empty, and the bounds checks on m_mailAddresses then
    // turn storing an address or picking a teacher into a no-op.
    if (day.Plan)
        m_mailAddresses = ReadDayMailAddresses(settings, *day.Plan);

    auto* layout = new QVBoxLayout(this);
    auto* menu = new QMenuBar(this);
    QMenu* file = menu->addMenu(QStringLiteral("Datei"));
    connect(file->addAction(QStringLiteral("Aktuelle Nachricht versenden")), &QAction::triggered, this,
            [this] { sendCurrent(); });
    connect(file->addAction(QStringLiteral("Nachricht an aktuelle Lehrkraft")), &QAction::triggered, this,
            [this] { composeForSelectedTeacher(); });
    // The literal is split after \xE4 because a hex escape takes in every hex digit that follows,
    // and the "f" of "fte" is one. The same holds for \xDF before "en".
    connect(file->addAction(ToQ("Alle Lehrkr\xE4" "fte informieren")), &QAction::triggered, this, [this] { informAll(); });
    file->addSeparator();
    connect(file->addAction(ToQ("Schlie\xDF" "en")), &QAction::triggered, this, [this] { reject(); });
    QAction* help = menu->addAction(QStringLiteral("?"));
    connect(help, &QAction::triggered, this, [] { ShowManualTopic(kDayMailHelpPage); });
    BindManualKey(*this, *help);
    layout->setMenuBar(menu);

    // The object name given here is the key by which edit() finds the field later, so a name
    // changed here must change at each edit() call too.
    const auto lineEdit = [this](QWidget* parent, const char* name, const std::string& value) {
        auto* e = new QLineEdit(ToQ(value), parent);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_pages = new QTabWidget(this);
    // --- "Verbindungsdaten" ---
    auto* connection = new QWidget(m_pages);
    auto* cf = new QFormLayout(connection);
    cf->addRow(QStringLiteral("Mail-Ausgangs-Server"), lineEdit(connection, "Edit_Mailserver", m_values.server));
    cf->addRow(QStringLiteral("Benutzername"), lineEdit(connection, "Edit_Benutzer", m_values.user));
    QLineEdit* sender = lineEdit(connection, "Edit_Absender", m_values.senderAddress);
    sender->setPlaceholderText(QStringLiteral("Absenderadresse, z. B. vertretung@schule.de"));
    sender->setToolTip(ToQ("Die Adresse, von der die Nachrichten kommen und an die Antworten gehen; leer: der "
                          "Benutzername, wenn er eine Adresse ist."));
    cf->addRow(QStringLiteral("Absender"), sender);
    // The password is fetched separately and lives only in this field; takeConnectionFields does
    // not copy it into m_values, which is what gets written to the settings file.
    QLineEdit* pw = lineEdit(connection, "Edit_Passwort", FindDayMailPassword(m_values));
    pw->setEchoMode(QLineEdit::Password);
    pw->setToolTip(ToQ("Das Passwort wird im Schl\xFCsselbund des Systems aufbewahrt, nie in der Einstellungsdatei."));
    cf->addRow(QStringLiteral("Passwort"), pw);
    cf->addRow(QStringLiteral("Port"), lineEdit(connection, "edit_port", std::to_string(m_values.port)));
    m_security = new QComboBox(connection);
    m_security->setObjectName(QStringLiteral("cb_verschluesselung"));
    m_security->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    // Index 0 is STARTTLS and index 1 is TLS. takeConnectionFields maps the index back the same
    // way, so the order of the items above must not change alone.
    m_security->setCurrentIndex(m_values.security == platform::SmtpSecurity::Tls ? 1 : 0);
    m_security->setToolTip(ToQ("Nachrichten werden nur verschl\xFCsselt versandt."));
    cf->addRow(ToQ("Verschl\xFCsselung"), m_security);
    m_certificateRow = new platform::CertificateRow(lineEdit(connection, "Edit_Zertifikat", m_values.caFile),
                                                    "bt_zertifikat", "Mailservers", connection);
    cf->addRow(QStringLiteral("Zertifikatsdatei"), m_certificateRow);
    m_auth = new QCheckBox(QStringLiteral("Mit Server-Authentifizierung"), connection);
    m_auth->setObjectName(QStringLiteral("cb_auth"));
    m_auth->setChecked(m_values.auth);
    cf->addRow(QString(), m_auth);
    m_pages->addTab(connection, QStringLiteral("Verbindungsdaten"));

    // --- "Nachricht" ---
    auto* message = new QWidget(m_pages);
    auto* mf = new QFormLayout(message);
    QLineEdit* shortName = lineEdit(message, "Edit_lk", "");
    shortName->setReadOnly(true);
    QLineEdit* name = lineEdit(message, "Edit_name", "");
    name->setReadOnly(true);
    mf->addRow(ToQ("K\xFCrzel"), shortName);
    mf->addRow(QStringLiteral("Name"), name);
    mf->addRow(QStringLiteral("Adresse"), lineEdit(message, "Edit_adresse", ""));
    mf->addRow(QStringLiteral("Betreff"), lineEdit(message, "Edit_betreff", m_values.subject));
    m_text = new QPlainTextEdit(message);
    m_text->setObjectName(QStringLiteral("Memo_Text"));
    mf->addRow(m_text);
    auto* send = new QPushButton(QStringLiteral("Absenden"), message);
    send->setObjectName(QStringLiteral("bt_senden"));
    connect(send, &QPushButton::clicked, this, [this] { sendCurrent(); });
    mf->addRow(send);
    m_pages->addTab(message, QStringLiteral("Nachricht"));

    // --- "EMail-Adressen" ---
    m_addresses = new QTableWidget(0, 3, m_pages);
    m_addresses->setObjectName(QStringLiteral("grid_adressen"));
    m_addresses->setHorizontalHeaderLabels({ToQ("K\xFCrzel"), QStringLiteral("Name"), QStringLiteral("EMail-Adresse")});
    m_addresses->horizontalHeader()->setStretchLastSection(true);
    m_addresses->verticalHeader()->hide();
    if (day.Plan) {
        m_filling = true;
        m_addresses->setRowCount(static_cast<int>(day.Plan->LehrerZahl));
        // Teachers count from 1 and grid rows from 0, so teacher 1 sits in row 0. m_mailAddresses
        // is indexed by the teacher number. A number without a teacher still gets its row, with
        // empty cells, which keeps row and number in step.
        for (std::size_t t = 1; t <= day.Plan->LehrerZahl; ++t) {
            const TLehrer* teacher = day.Plan->teacher(t);
            const int r = static_cast<int>(t) - 1;
            auto* k = new QTableWidgetItem(teacher ? ToQ(teacher->Kuerzel.str()) : QString());
            auto* n = new QTableWidgetItem(teacher ? ToQ(teacher->Name.str()) : QString());
            // Short name and name are shown without the editable flag; the address cell keeps the
            // default flags and can be edited.
            k->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            n->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            m_addresses->setItem(r, 0, k);
            m_addresses->setItem(r, 1, n);
            m_addresses->setItem(r, 2, new QTableWidgetItem(t < m_mailAddresses.size() ? ToQ(m_mailAddresses[t]) : QString()));
        }
        m_filling = false;
    }
    // Connected after the grid is filled, so the first filling raises no call here. An edited
    // address is stored at once, through m_editedRow.
    connect(m_addresses, &QTableWidget::cellChanged, this, [this](int row, int column) {
        if (!m_filling && column == 2) {
            m_editedRow = row;
            storeAddressCell();
        }
    });
    m_pages->addTab(m_addresses, QStringLiteral("EMail-Adressen"));

    // --- "Textbausteine" ---
    auto* templates = new QWidget(m_pages);
    auto* tf = new QFormLayout(templates);
    // The order of these five rows fixes the template index: takeConnectionFields writes the texts
    // back by position, and insertField treats the first two differently from the rest.
    const std::pair<const char*, std::string> rows[] = {
        {"Starttext", m_values.startText},           {"Endtext", m_values.endText},
        {"Vertretungszeile  ", m_values.substitutionLine}, {"Aufsicht", m_values.supervisionLine},
        {"Sonderstunde", m_values.specialHourLine},
    };
    for (int i = 0; i < 5; ++i) {
        auto* row = new QHBoxLayout;
        QLineEdit* e = lineEdit(templates, ("Edit_vorlage" + std::to_string(i)).c_str(), rows[i].second);
        m_templates.push_back(e);
        auto* field = new QPushButton(ToQ("Feld einf\xFCgen"), templates);
        auto* condition = new QPushButton(ToQ("Bedingung einf\xFCgen"), templates);
        // The index is captured by value, since the loop variable is gone by the time a button is
        // pressed.
        connect(field, &QPushButton::clicked, this, [this, i] { insertField(i, false); });
        connect(condition, &QPushButton::clicked, this, [this, i] { insertField(i, true); });
        row->addWidget(e, 1);
        row->addWidget(field);
        row->addWidget(condition);
        tf->addRow(QString::fromLatin1(rows[i].first), row);
    }
    m_pages->addTab(templates, QStringLiteral("Textbausteine"));
    layout->addWidget(m_pages, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(ToQ("Schlie\xDF" "en"), this);
    connect(close, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

TEPost2::~TEPost2() = default;

// Returns null when no child carries the name. The callers use the result directly, so the name
// must match the one set in the constructor.
QLineEdit* TEPost2::edit(const char* name) const { return findChild<QLineEdit*>(QString::fromLatin1(name)); }

// Copies the widgets into m_values. It runs before composing, sending and saving, so that hand
// edits count without a separate step to apply them.
void TEPost2::takeConnectionFields()
{
    m_values.server = FromQ(edit("Edit_Mailserver")->text());
    m_values.user = FromQ(edit("Edit_Benutzer")->text());
    m_values.senderAddress = FromQ(edit("Edit_Absender")->text());
    m_values.caFile = FromQ(edit("Edit_Zertifikat")->text());
    m_values.port = MailPortFromText(FromQ(edit("edit_port")->text()));
    m_values.auth = m_auth->isChecked();
    m_values.security = m_security->currentIndex() == 1 ? platform::SmtpSecurity::Tls : platform::SmtpSecurity::StartTls;
    m_values.subject = FromQ(edit("Edit_betreff")->text());
    // Must list the targets in the same order as the rows on the page "Textbausteine", because
    // m_templates is matched to it by index alone.
    std::string* texts[] = {&m_values.startText, &m_values.endText, &m_values.substitutionLine,
                            &m_values.supervisionLine, &m_values.specialHourLine};
    for (std::size_t i = 0; i < m_templates.size(); ++i)
        *texts[i] = FromQ(m_templates[i]->text());
}

std::string TEPost2::password() { return FromQ(edit("Edit_Passwort")->text()); }

// Moves the pending cell into m_mailAddresses; row 4, for example, becomes teacher 5. m_editedRow
// is reset to -1 first, so a second call finds nothing to do and callers may call it at any time.
void TEPost2::storeAddressCell()
{
    if (m_editedRow < 0)
        return;
    const std::size_t t = static_cast<std::size_t>(m_editedRow) + 1;
    m_editedRow = -1;
    if (t < m_mailAddresses.size() && m_addresses->item(static_cast<int>(t) - 1, 2))
        m_mailAddresses[t] = FromQ(m_addresses->item(static_cast<int>(t) - 1, 2)->text());
}

// Reads the fields first, so that template texts changed but not yet saved already shape this
// message. The result replaces whatever stood on the page "Nachricht", including text edited by
// hand.
void TEPost2::ComposeDayMail(int teacher)
{
    takeConnectionFields();
    m_teacher = teacher;
    const DayMail mail = DayMailComposer(m_ctx, m_day, m_values).Compose(teacher, m_mailAddresses);
    edit("Edit_lk")->setText(ToQ(mail.shortName));
    edit("Edit_name")->setText(ToQ(mail.name));
    edit("Edit_adresse")->setText(ToQ(mail.address));
    edit("Edit_betreff")->setText(ToQ(mail.subject));
    QString body;
    // Puts the line break before each line but the first, so three lines give two breaks and no
    // empty line at the end. sendShown splits at the same character.
    for (std::size_t i = 0; i < mail.lines.size(); ++i)
        body += (i ? QStringLiteral("\n") : QString()) + ToQ(mail.lines[i]);
    m_text->setPlainText(body);
}

// Leaves `error` untouched when the result reports no failure, so the caller should pass in an
// empty string.
bool TEPost2::SendMessage(std::string& error)
{
    const platform::MailResult r = sendShown();
    if (!r)
        error = r.error;
    return r.sent;
}

// Rebuilds the message from the widgets and not from the last composed DayMail, so changes the
// user made to address, subject or text are what goes out.
platform::MailResult TEPost2::sendShown()
{
    takeConnectionFields();
    DayMail mail;
    mail.address = FromQ(edit("Edit_adresse")->text());
    mail.subject = FromQ(edit("Edit_betreff")->text());
    for (const QString& line : m_text->toPlainText().split(QLatin1Char('\n')))
        mail.lines.push_back(FromQ(line));
    const platform::MailMessage message = DayMailMessage(m_values, mail);
    platform::SmtpAccount account = DayMailAccount(m_values, password());
    const platform::MailResult r = RunNetworkTask<platform::MailResult>(
        this, QStringLiteral("Die Nachricht wird versandt ..."), [&](const NetworkProgress& progress) {
            // Set inside the task because `progress` exists only while the task runs. Its answer
            // decides whether the mail transfer goes on.
            account.proceed = [&progress] { return progress(0, 0); };
            return platform::SendMail(account, message);
        });
    // The password is kept only after a successful sending, so a mistyped one is not stored from
    // here. A failure to keep it does not change the result, as the message has already gone out.
    if (r && !password().empty()) {
        std::string why;
        KeepDayMailPassword(m_values, password(), why);
    }
    return r;
}

void TEPost2::sendCurrent()
{
    std::string error;
    if (!SendMessage(error))
        WarnMail(std::string(kDayMailSendFailed) + "\r\n" + error);
}

// Does nothing when no row is selected (row -1 gives t = 0) or when the teacher has no address.
// Otherwise it only composes and turns to the page "Nachricht"; the user still has to press
// "Absenden".
void TEPost2::composeForSelectedTeacher()
{
    storeAddressCell();
    const int row = m_addresses->currentRow();
    const std::size_t t = row < 0 ? 0 : static_cast<std::size_t>(row) + 1;
    if (t == 0 || t >= m_mailAddresses.size() || m_mailAddresses[t].empty())
        return;
    ComposeDayMail(static_cast<int>(t));
    m_pages->setCurrentIndex(1);
}

// The callback composes each message into the dialog and sends it from there, so afterwards the
// page shows the last message composed. It returns the whole MailResult and not just a bool, since
// the loop over the teachers needs to know whether going on makes sense.
void TEPost2::informAll()
{
    storeAddressCell();
    const DayMailReport report = SendDayMailToConcerned(m_ctx, m_day, m_mailAddresses, [this](int teacher) {
        ComposeDayMail(teacher);
        return sendShown();
    });
    const std::string summary = m_day.Plan ? DayMailSummary(*m_day.Plan, report) : std::string();
    if (report.failed)
        WarnMail(std::string(kDayMailNotAllSent) + "\r\n\r\n" + summary);
    else
        platform::dialogs().message({summary, {}, platform::MessageIcon::Information});
}

void TEPost2::chooseCertificate() { m_certificateRow->choose(); }

// Start and end text (index 0 and 1) are offered the letters "y", the three line templates "yV". A
// cancelled prompt leaves the template as it was.
void TEPost2::insertField(int templateIndex, bool condition)
{
    if (templateIndex < 0 || templateIndex >= static_cast<int>(m_templates.size()))
        return;
    std::string field;
    const std::string letters = templateIndex < 2 ? "y" : "yV";
    if (!AskFieldText(this, letters, condition ? 10 : 9, field))
        return;
    QLineEdit* e = m_templates[static_cast<std::size_t>(templateIndex)];
    // Inserts at the cursor and replaces a selection, as QLineEdit does. The new text reaches
    // m_values with the next takeConnectionFields.
    e->insert(ToQ(field));
    e->setFocus();
}

// Closing by button, menu or window frame ends up here, so this is the one place that saves.
// m_closed keeps a second call from writing again. The widgets must be read before the settings
// and addresses are written.
void TEPost2::done(int result)
{
    if (!m_closed) {
        m_closed = true;
        storeAddressCell();
        takeConnectionFields();
        SaveFormPlacement(m_settings, *this, "Mail");
        WriteDayMailSettings(m_settings, m_values);
        if (m_day.Plan)
            WriteDayMailAddresses(m_settings, *m_day.Plan, m_mailAddresses);
        if (!password().empty()) {
            std::string why;
            KeepDayMailPassword(m_values, password(), why);
        }
    }
    platform::FormWindow<QDialog>::done(result);
}

// Without `interactive` the message is composed and sent in one go, the cause of a failure is
// dropped and only the outcome is returned. Otherwise the composed message is shown for the user
// to send, and the result is true whatever the user then does.
bool MailDayPlanToTeachers(QWidget* owner, SubstContext& ctx, TTagesplan& day, tnewinifile& settings, int teacher,
                           bool interactive)
{
    TEPost2 dialog(owner, ctx, day, settings);
    dialog.ComposeDayMail(teacher);
    if (!interactive) {
        std::string error;
        // Without the dialog shown nothing is written back: the window never closes.
        return dialog.SendMessage(error);
    }
    dialog.pages()->setCurrentIndex(1);
    platform::dialogs().modal({"TEPost2", &dialog, [&dialog] { return dialog.exec(); }});
    return true;
}

} // namespace korva
