/*
 * Lets the planner mail timetables to the selected teachers through a dialog of five tab pages.
 * The constructor loads the connection settings and the addresses into m_settings and m_addresses,
 * and the pages start from these copies. Edits of the address table go straight into m_addresses,
 * while takeFields collects the other fields before a mail is sent, a preview is built or the
 * window closes. Sending runs through makeMailer for the layout and account for the login, and
 * closeEvent writes the settings and addresses to the ini file. The selected teachers live outside
 * the window and so outlast it.
 */
#include "plannerui/qt_mail_window.h"

#include "plandata/entity_kinds.h"
#include "plandata/form_placement.h"
#include "plandata/ini_file.h"
#include "plandata/tdaten2.h"
#include "platform/dialog_service.h"
#include "platform/qt_certificate_row.h"
#include "platform/qt_folder_dialog.h"
#include "platform/qt_text.h"
#include "planviews/qt_selection_window.h"
#include "printing/page_metrics.h"
#include "printing/page_renderer.h"
#include "printing/qt_field_dialog.h"
#include "printing/qt_free_text_prompt.h"
#include "printing/qt_print_canvas.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {

// Texts pass through this pair between the widgets and the std::string side. Literals such as
// "\xDF" hold one byte per letter in the program's own encoding, so handing them to Qt directly
// would garble the umlauts.
QString mailQ(const std::string& s) { return platform::toQString(s); }
std::string s(const QString& text) { return platform::fromQString(text); }

} // namespace

// The set is created on the first call and handed out by reference: what lehrerlabelDblClick
// assigns is what the next window opened finds.
TAuswahlMenge& MailSelectedTeachers()
{
    static TAuswahlMenge set;
    return set;
}

// Settings and addresses must be read before the pages are built, because the page builders put
// m_settings into their fields. The plan and the ini file are held by reference and must outlive
// the window.
TEPost::TEPost(QWidget* owner, tdaten2& plan, tnewinifile& ini, std::filesystem::path programFolder)
    : FormWindow<QDialog>(owner), m_plan(plan), m_ini(ini), m_folder(std::move(programFolder)), m_send(platform::SendMail)
{
    setObjectName(QString::fromLatin1(kMailFormName));
    setWindowTitle(QStringLiteral("EMail-Versand"));
    m_settings = ReadMailSettings(ini, m_folder);
    m_addresses = ReadMailAddresses(ini, plan);

    auto* box = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(buildConnectionPage(), QStringLiteral("Verbindungsdaten"));
    PageControl1->addTab(buildMessagePage(), QStringLiteral("Nachricht"));
    PageControl1->addTab(buildAddressPage(), QStringLiteral("EMail-Adressen"));
    PageControl1->addTab(buildTextPage(), QStringLiteral("Textbausteine"));
    PageControl1->addTab(buildLongTextPage(), QStringLiteral("Nachrichtentext"));
    box->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    bt_senden = new QPushButton(QStringLiteral("Absenden"), this);
    bt_senden->setObjectName(QStringLiteral("bt_senden"));
    bt_erzeugen = new QPushButton(QStringLiteral("Erzeugen"), this);
    bt_erzeugen->setObjectName(QStringLiteral("bt_erzeugen"));
    // The literal is split after \xDF because the "e" that follows is a hex digit too and would be
    // taken into the escape.
    bt_schliessen = new QPushButton(mailQ("Schlie\xDF" "en"), this);
    bt_schliessen->setObjectName(QStringLiteral("bt_schliessen"));
    connect(bt_senden, &QPushButton::clicked, this, &TEPost::bt_sendenClick);
    connect(bt_erzeugen, &QPushButton::clicked, this, &TEPost::NachrichtanaktuelleLehrkraft1Click);
    connect(bt_schliessen, &QPushButton::clicked, this, &QDialog::close);
    buttons->addWidget(bt_senden);
    buttons->addWidget(bt_erzeugen);
    buttons->addStretch(1);
    buttons->addWidget(bt_schliessen);
    box->addLayout(buttons);

    // These two need the address table and the teacher label, so they run after the pages exist.
    fillAddresses();
    showSelection();
    resize(620, 480);
    // Centring gives a starting position; the restore comes last so that a placement kept in the
    // ini file has the final say.
    platform::centreBelowStrip(*this);
    RestoreFormPlacement(m_ini, *this, kMailSection);
}

TEPost::~TEPost() = default;

QWidget* TEPost::buildConnectionPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    // The member pointer is passed by reference, so one call creates the field, names it, adds its
    // row and sets the member that the rest of the class uses.
    const auto edit = [&](QLineEdit*& field, const char* name, const char* label, const std::string& text) {
        field = new QLineEdit(mailQ(text), page);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(mailQ(label), field);
    };
    edit(Edit_Mailserver, "Edit_Mailserver", "Mail-Ausgangs-Server", m_settings.server);
    edit(Edit_Benutzername, "Edit_Benutzername", "Benutzername", m_settings.user);
    edit(Edit_Absender, "Edit_Absender", "Absender", m_settings.senderAddress);
    Edit_Absender->setPlaceholderText(mailQ("Absenderadresse, z. B. stundenplan@schule.de"));
    Edit_Absender->setToolTip(mailQ("Die Adresse, von der die Nachrichten kommen und an die Antworten gehen; leer: der "
                                    "Benutzername, wenn er eine Adresse ist."));
    // The password is never shown; the field only takes a new one.
    edit(Edit_Passwort, "Edit_Passwort", "Passwort", "");
    Edit_Passwort->setEchoMode(QLineEdit::Password);
    // The placeholder shows whether a password can be found for the loaded settings, as the field
    // itself starts empty in both cases.
    Edit_Passwort->setPlaceholderText(
        mailQ(MailPasswords::Find(m_settings) ? "(gespeichert, zum \xC4ndern neu eingeben)" : "(wird beim Senden abgefragt)"));
    edit(edit_port, "edit_port", "Port", std::to_string(m_settings.port));
    cb_sicherheit = new QComboBox(page);
    cb_sicherheit->setObjectName(QStringLiteral("cb_sicherheit"));
    cb_sicherheit->addItems({QStringLiteral("STARTTLS"), QStringLiteral("TLS")});
    // Index 0 is STARTTLS and 1 is TLS. takeFields reads the index back by the same rule, so the
    // order of the items must not change alone.
    cb_sicherheit->setCurrentIndex(m_settings.security == platform::SmtpSecurity::Tls ? 1 : 0);
    form->addRow(mailQ("Verschl\xFCsselung"), cb_sicherheit);
    Edit_Zertifikat = new QLineEdit(mailQ(m_settings.caFile), page);
    Edit_Zertifikat->setObjectName(QStringLiteral("Edit_Zertifikat"));
    // The row works on Edit_Zertifikat and brings its own button; bt_zertifikat is just a second
    // pointer to that button.
    m_certificateRow = new platform::CertificateRow(Edit_Zertifikat, "bt_zertifikat", "Mailservers", page);
    bt_zertifikat = m_certificateRow->button();
    form->addRow(QStringLiteral("Zertifikatsdatei"), m_certificateRow);
    cb_auth = new QCheckBox(QStringLiteral("Mit Server-Authentifizierung"), page);
    cb_auth->setObjectName(QStringLiteral("cb_auth"));
    cb_auth->setChecked(m_settings.auth);
    form->addRow(QString(), cb_auth);
    // The port follows each keystroke into m_settings, ahead of takeFields, which converts the
    // field once more with the same function.
    connect(edit_port, &QLineEdit::textChanged, this, [this](const QString& text) { m_settings.port = MailPortFromText(s(text)); });
    return page;
}

// Shows one composed mail. The read-only fields stay empty until showMail fills them; of the
// fields here the subject alone is the planner's input, and takeFields stores it.
QWidget* TEPost::buildMessagePage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    const auto edit = [&](QLineEdit*& field, const char* name, const char* label, bool readOnly) {
        field = new QLineEdit(page);
        field->setObjectName(QString::fromLatin1(name));
        field->setReadOnly(readOnly);
        form->addRow(mailQ(label), field);
    };
    edit(Edit_lk, "Edit_lk", "K\xFCrzel", true);
    edit(Edit_name, "Edit_name", "Name", true);
    edit(Edit_adresse, "Edit_adresse", "Adresse", true);
    edit(Edit_betreff, "Edit_betreff", "Betreff", false);
    edit(Edit_Anhang, "Edit_Anhang", "Anhang", true);
    Edit_betreff->setText(mailQ(m_settings.subject));
    box->addLayout(form);
    Memo_Text = new QPlainTextEdit(page);
    Memo_Text->setObjectName(QStringLiteral("Memo_Text"));
    Memo_Text->setReadOnly(true);
    box->addWidget(new QLabel(QStringLiteral("Text"), page));
    box->addWidget(Memo_Text, 1);
    auto* group = new QGroupBox(mailQ("Ausgew\xE4hlte Lehrkr\xE4" "fte (Mit Doppelklick ausw\xE4hlen)"), page);
    auto* groupBox = new QVBoxLayout(group);
    lehrerlabel = new QLabel(QStringLiteral("---"), group);
    lehrerlabel->setObjectName(QStringLiteral("lehrerlabel"));
    lehrerlabel->setWordWrap(true);
    // A QLabel has no signal for a double click, so eventFilter has to watch for it.
    lehrerlabel->installEventFilter(this);
    groupBox->addWidget(lehrerlabel);
    box->addWidget(group);
    return page;
}

QWidget* TEPost::buildAddressPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    grid_adressen = new QTableWidget(0, 3, page);
    grid_adressen->setObjectName(QStringLiteral("grid_adressen"));
    grid_adressen->setHorizontalHeaderLabels({mailQ("K\xFCrzel"), QStringLiteral("Name"), QStringLiteral("EMail-Adresse")});
    grid_adressen->verticalHeader()->hide();
    grid_adressen->horizontalHeader()->setStretchLastSection(true);
    connect(grid_adressen, &QTableWidget::cellChanged, this, [this](int row, int column) {
        // cellChanged also fires while the program fills the table, hence m_filling. Only column 2
        // holds addresses. Row 0 shows teacher 1, so an edit in row 4 goes to m_addresses[5]; a
        // row without an entry in the vector is ignored.
        if (m_filling || column != 2 || row < 0 || static_cast<std::size_t>(row + 1) >= m_addresses.size())
            return;
        m_addresses[static_cast<std::size_t>(row + 1)] = s(grid_adressen->item(row, column)->text());
    });
    box->addWidget(grid_adressen);
    return page;
}

QWidget* TEPost::buildTextPage()
{
    auto* page = new QWidget;
    auto* form = new QFormLayout(page);
    const auto edit = [&](QLineEdit*& field, const char* name, const char* label, const std::string& text) {
        field = new QLineEdit(mailQ(text), page);
        field->setObjectName(QString::fromLatin1(name));
        form->addRow(mailQ(label), field);
    };
    // The start and end texts take fields and conditions from the field dialog, each through
    // its own pair of buttons, with the teacher and system words a mail can fill in.
    const auto textWithFields = [&](QLineEdit*& field, const char* name, const char* label, const std::string& text,
                                    const char* fieldButton, const char* conditionButton) {
        // Builds a field with two buttons behind it in one form row. Which button does what is
        // decided by the flag in the kinds table: false inserts a field, true a condition.
        field = new QLineEdit(mailQ(text), page);
        field->setObjectName(QString::fromLatin1(name));
        auto* row = new QHBoxLayout;
        row->addWidget(field, 1);
        // The pointer is copied because the click handler runs long after this lambda's reference
        // parameter is gone.
        QLineEdit* target = field;
        const std::pair<const char*, bool> kinds[] = {{fieldButton, false}, {conditionButton, true}};
        for (const auto& [buttonName, condition] : kinds) {
            auto* button = new QPushButton(condition ? mailQ("Bedingung einf\xFCgen") : mailQ("Feld einf\xFCgen"), page);
            button->setObjectName(QString::fromLatin1(buttonName));
            // The flag is copied under its own name since a structured binding cannot be captured
            // directly before C++20.
            connect(button, &QPushButton::clicked, this,
                    [this, target, condition = condition] { InsertMailField(*target, condition); });
            row->addWidget(button);
        }
        form->addRow(mailQ(label), row);
    };
    textWithFields(Edit_starttext, "Edit_starttext", "Starttext", m_settings.startText, "SpeedButton7", "SpeedButton8");
    textWithFields(Edit_endtext, "Edit_endtext", "Endtext", m_settings.endText, "SpeedButton1", "SpeedButton2");
    edit(Edit_Druckformat, "Edit_Druckformat", "Druckformat", m_settings.layout);
    edit(Edit_Pfad, "Edit_Pfad", "Pfad zum Zwischenspeichern", m_settings.tempFolder);
    Edit_Druckformat->setToolTip(mailQ("Doppelklick w\xE4hlt das Druckformat"));
    Edit_Pfad->setToolTip(mailQ("Doppelklick w\xE4hlt den Ordner"));
    // Line edits report no double click either, so the choosers for layout and folder hang on
    // eventFilter.
    Edit_Druckformat->installEventFilter(this);
    Edit_Pfad->installEventFilter(this);
    return page;
}

void TEPost::InsertMailField(QLineEdit& edit, bool condition)
{
    std::string text;
    // The dialog's mode is put together from bits: one for field or condition, and the
    // substitution bit in both cases.
    const std::uint8_t mode = condition ? kFieldDialogCondition | kFieldDialogSubstitution
                                        : kFieldDialogField | kFieldDialogSubstitution;
    if (AskFieldText(this, "yl", mode, text))
        InsertAtCursor(edit, text);
    // The focus returns to the text field even after a cancel, so typing can go on at the cursor.
    edit.setFocus();
}

// The text typed here is not part of the settings: sending and preview read Memo1 directly, and
// takeFields leaves it out, so it is gone with the window.
QWidget* TEPost::buildLongTextPage()
{
    auto* page = new QWidget;
    auto* box = new QVBoxLayout(page);
    auto* note = new QLabel(mailQ("Hier kann ein l\xE4ngerer Text bereitgestellt werden (z.B. aus der Zwischenablage). "
                                  "Dieser wird zus\xE4tzlich zu den Textbausteinen in die Nachricht eingef\xFCgt."),
                            page);
    note->setWordWrap(true);
    box->addWidget(note);
    Memo1 = new QPlainTextEdit(page);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    box->addWidget(Memo1, 1);
    return page;
}

// Teachers count from 1 and table rows from 0, so teacher t stands in row t - 1. A missing teacher
// record or an address vector that is too short gives empty cells instead of an access past the
// end.
void TEPost::fillAddresses()
{
    // Each setItem below emits cellChanged; the flag keeps its handler from writing these texts
    // back into m_addresses.
    m_filling = true;
    grid_adressen->setRowCount(m_plan.LehrerZahl);
    for (std::size_t t = 1; t <= m_plan.LehrerZahl; ++t) {
        const TLehrer* teacher = m_plan.teacher(t);
        const std::string texts[] = {teacher ? teacher->Kuerzel.str() : "", teacher ? teacher->Name.str() : "",
                                     t < m_addresses.size() ? m_addresses[t] : ""};
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(mailQ(texts[c]));
            // Short name and name lose the editable flag; they belong to the base data, and the
            // address column alone can be typed into.
            if (c < 2)
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            grid_adressen->setItem(static_cast<int>(t - 1), c, item);
        }
    }
    grid_adressen->resizeColumnToContents(0);
    grid_adressen->resizeColumnToContents(1);
    m_filling = false;
}

void TEPost::showSelection()
{
    const TAuswahlMenge& set = MailSelectedTeachers();
    const std::string text = DescribeSelectionSet(m_plan, EntityKind::Teachers, set);
    lehrerlabel->setText(mailQ(text.empty() ? "---" : text));
}

// Serves the double clicks of the three watched widgets. Returning true consumes the event, so
// that a line edit does not also select the word under the mouse; other events go on to the base
// class.
bool TEPost::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (object == lehrerlabel) {
            lehrerlabelDblClick();
            return true;
        }
        if (object == Edit_Druckformat) {
            Edit_DruckformatDblClick();
            return true;
        }
        if (object == Edit_Pfad) {
            std::string folder = s(Edit_Pfad->text());
            if (platform::SelectFolderOrProgramFolder(folder)) {
                // The folder is kept with a closing slash: "/tmp/plan" becomes "/tmp/plan/". An
                // empty answer stays empty, as a lone slash would mean the root folder.
                if (!folder.empty() && folder.back() != '/')
                    folder += '/';
                Edit_Pfad->setText(mailQ(folder));
            }
            return true;
        }
    }
    return FormWindow<QDialog>::eventFilter(object, event);
}

// The selection window works on a copy, so a cancel leaves the shared set and the label as they
// were.
void TEPost::lehrerlabelDblClick()
{
    TAuswahlMenge set = MailSelectedTeachers();
    if (SelectEntitySetOwned(this, m_plan, set, EntityKind::Teachers)) {
        MailSelectedTeachers() = set;
        showSelection();
    }
}

void TEPost::Edit_DruckformatDblClick()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    // With Qt's own dialog, the object handed to the dialog service is the window that really
    // appears.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Druckformate (*.ft)"));
    dialog.setDirectory(QString::fromStdString(m_folder.string()));
    if (platform::dialogs().modal({"OpenDialog1", &dialog, [&dialog] { return dialog.exec(); }}) != QDialog::Accepted
        || dialog.selectedFiles().isEmpty())
        return;
    // A layout of the program folder is kept by its bare name, as the print menus do.
    const std::filesystem::path chosen(dialog.selectedFiles().first().toStdString());
    // Two comparisons, because a closing slash counts in a path. With the folder "/app/" and the
    // file "/app/a.ft" the first one compares "/app" with "/app/" and fails; the second drops the
    // slash from the folder and matches. The first catches spellings such as "/x/../app".
    const bool inProgramFolder = chosen.parent_path().lexically_normal() == m_folder.lexically_normal()
                                 || chosen.parent_path() == (m_folder / "").parent_path();
    Edit_Druckformat->setText(mailQ(inProgramFolder ? chosen.filename().string() : chosen.string()));
}

void TEPost::Edit_ZertifikatDblClick() { m_certificateRow->choose(); }

// Brings m_settings up to date with the fields and has to run before they are used or written. The
// addresses are missing here because the table's handler has stored them already.
void TEPost::takeFields()
{
    m_settings.server = s(Edit_Mailserver->text());
    m_settings.user = s(Edit_Benutzername->text());
    m_settings.senderAddress = s(Edit_Absender->text());
    m_settings.caFile = s(Edit_Zertifikat->text());
    m_settings.port = MailPortFromText(s(edit_port->text()));
    m_settings.auth = cb_auth->isChecked();
    m_settings.security = cb_sicherheit->currentIndex() == 1 ? platform::SmtpSecurity::Tls : platform::SmtpSecurity::StartTls;
    m_settings.subject = s(Edit_betreff->text());
    m_settings.startText = s(Edit_starttext->text());
    m_settings.endText = s(Edit_endtext->text());
    m_settings.layout = s(Edit_Druckformat->text());
    m_settings.tempFolder = s(Edit_Pfad->text());
    // An empty field means the password is unchanged. A new one is handed over last, since it is
    // kept for m_settings, whose server and user must be the current ones by then.
    if (!Edit_Passwort->text().isEmpty()) {
        std::string error;
        MailPasswords::Keep(m_settings, s(Edit_Passwort->text()), error);
        // Kept once, the field forgets it again.
        Edit_Passwort->clear();
        Edit_Passwort->setPlaceholderText(mailQ("(gespeichert, zum \xC4ndern neu eingeben)"));
    }
}

// Fills the login data for sending. Without authentication it succeeds at once and no password is
// looked up. False comes back only when the planner cancels the password question.
bool TEPost::account(platform::SmtpAccount& a)
{
    a.server = m_settings.server;
    a.port = m_settings.port;
    a.security = m_settings.security;
    a.login = m_settings.auth;
    a.user = m_settings.user;
    a.extraCaFile = m_settings.caFile;
    if (!a.login)
        return true;
    if (const auto stored = MailPasswords::Find(m_settings)) {
        a.password = *stored;
        return true;
    }
    // No keychain holds it: asked once, then kept in memory for the session.
    QInputDialog dialog(this);
    dialog.setObjectName(QString::fromLatin1(kMailPasswordDialogName));
    dialog.setWindowTitle(QStringLiteral("Passwort"));
    dialog.setLabelText(mailQ("Passwort f\xFCr " + m_settings.user + " bei " + m_settings.server + ":"));
    dialog.setTextEchoMode(QLineEdit::Password);
    const int result = platform::dialogs().modal({kMailPasswordDialogName, &dialog, [&dialog] { return dialog.exec(); }});
    if (result != QDialog::Accepted)
        return false;
    a.password = s(dialog.textValue());
    std::string error;
    MailPasswords::Keep(m_settings, a.password, error);
    return true;
}

// Prepares the layout, which may ask the planner for free text on the way. Null means the
// preparation did not succeed; the callers then stop without a message.
std::unique_ptr<TeacherMailer> TEPost::makeMailer()
{
    auto mailer = std::make_unique<TeacherMailer>(m_plan, m_settings, m_folder);
    const bool ready = mailer->PrepareLayout([this](std::string& text) { return AskFreeText(this, text); });
    return ready ? std::move(mailer) : nullptr;
}

void TEPost::showMail(const TeacherMail& mail)
{
    Edit_lk->setText(mailQ(mail.shortName));
    Edit_name->setText(mailQ(mail.name));
    Edit_adresse->setText(mailQ(mail.message.to));
    Edit_Anhang->setText(mailQ(mail.attachment.empty() ? std::string() : mail.attachment.string()));
    Memo_Text->setPlainText(mailQ(mail.message.body));
}

// The steps run from cheap to costly: question about missing addresses, layout, check for a
// recipient, password, sending. Each can end the command, and nothing has been sent until the last
// one.
void TEPost::bt_sendenClick()
{
    takeFields();
    const TAuswahlMenge& set = MailSelectedTeachers();
    {
        // This mailer serves only to sort the selection and has no layout prepared. The last
        // argument of SelectedWith chooses the teachers with an address (true) or without one
        // (false).
        TeacherMailer probe(m_plan, m_settings, m_folder);
        const std::string question = MissingAddressQuestion(m_plan, probe.SelectedWith(set, m_addresses, false));
        // An empty question means there is nothing to ask. Otherwise anything but Yes ends the
        // command, closing the message included.
        if (!question.empty()
            && platform::dialogs().message({question, {}, platform::MessageIcon::Question,
                                            {platform::Button::Yes, platform::Button::No}}) != platform::Button::Yes)
            return;
    }
    std::unique_ptr<TeacherMailer> mailer = makeMailer();
    if (!mailer)
        return;
    if (mailer->SelectedWith(set, m_addresses, true).empty()) {
        platform::dialogs().message({kNoTeacherToSendToText, {}, platform::MessageIcon::Information});
        return;
    }
    // The account comes after the recipient check, so no password is asked for when there is
    // nobody to write to.
    platform::SmtpAccount a;
    if (!account(a))
        return;
    const SendReport report = SendToSelectedTeachers(*mailer, set, m_addresses, s(Memo1->toPlainText()), a, m_send);
    const std::string failure = SendFailureText(report);
    // With a failure and 3 mails sent, the warning holds the failure, a blank line and the
    // summary; with 0 sent the summary is left out. No failure text means a plain information
    // message.
    if (!failure.empty())
        platform::dialogs().message({failure + (report.sent > 0 ? "\r\n\r\n" + SendSummaryText(report) : std::string()),
                                     {}, platform::MessageIcon::Warning});
    else
        platform::dialogs().message({SendSummaryText(report), {}, platform::MessageIcon::Information});
}

// Composes the mail of the first selected teacher who has an address and shows it; nothing is
// sent. The check comes before makeMailer, so that no free text is asked for in vain.
void TEPost::NachrichtanaktuelleLehrkraft1Click()
{
    takeFields();
    TeacherMailer probe(m_plan, m_settings, m_folder);
    const std::vector<int> with = probe.SelectedWith(MailSelectedTeachers(), m_addresses, true);
    if (with.empty()) {
        platform::dialogs().message({kNoTeacherWithAddressText, {}, platform::MessageIcon::Information});
        return;
    }
    // The assignment replaces the previous preview's mailer. It is a member and not a local
    // because the shown attachment lies in its folder.
    m_shown = makeMailer();
    if (!m_shown)
        return;
    showMail(m_shown->Build(with.front(), m_addresses, s(Memo1->toPlainText())));
    // Index 1 is the "Nachricht" page, as the constructor adds the pages in that order.
    PageControl1->setCurrentIndex(1);
}

// The one place in the window that writes to the ini file. The fields are collected first, since
// m_settings may still lack what was typed after the last preview or sending.
void TEPost::closeEvent(QCloseEvent* event)
{
    takeFields();
    SaveFormPlacement(m_ini, *this, kMailSection);
    WriteMailSettings(m_ini, m_settings, m_folder);
    WriteMailAddresses(m_ini, m_plan, m_addresses);
    m_shown.reset();
    FormWindow<QDialog>::closeEvent(event);
}

void ShowMailWindow(QWidget* owner, tdaten2& plan, tnewinifile& ini, const std::filesystem::path& programFolder)
{
    TEPost window(owner, plan, ini, programFolder);
    platform::dialogs().modal({kMailFormName, &window, [&window] { return window.exec(); }});
}

} // namespace korva
