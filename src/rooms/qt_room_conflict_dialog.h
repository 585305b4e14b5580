#pragma once
// `Traumdlgform`, the dialog "Raumkonflikte": before a room is booked, what to do with the
// room's present occupation and with the teacher's present rooms. It changes no plan data.

#include "rooms/room_conflict_model.h"

#include "platform/qt_form_window.h"

#include <QDialog>

#include <cstddef>
#include <string>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korva {

struct tdaten2;

inline constexpr const char* kRoomConflictDialogName = "Traumdlgform";

class Traumdlgform : public platform::FormWindow<QDialog> {
    Q_OBJECT
public:
    explicit Traumdlgform(const RoomConflictContent& content, QWidget* parent = nullptr);
    ~Traumdlgform() override;

    // The flags of the choices shown now (bit 1 room side, bit 2 teacher side).
    int flags() const;
    // The answer of the closed dialog: its flags after "Ausführen", else -1.
    int answer(int modalResult) const;

    QLabel* Label1 = nullptr;
    QListWidget* ListBoxR = nullptr;
    QListWidget* ListBoxL = nullptr;
    QGroupBox* RadioGroupR = nullptr;
    QGroupBox* RadioGroupL = nullptr;
    QRadioButton* RoomFree = nullptr;
    QRadioButton* RoomKeep = nullptr;
    QRadioButton* TeacherFree = nullptr;
    QRadioButton* TeacherKeep = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    RoomConflictContent m_content;
};

// Shows the dialog modally; the flags after "Ausführen", -1 otherwise.
int AskRoomConflict(const tdaten2& plan, const std::string& headline, const std::string& question,
                    const std::string& roomLines, const std::string& teacherLines, std::size_t teacher,
                    std::size_t room, std::size_t slot);

// Lets placing ask with this dialog before it books a taken room.
void InstallRoomConflictDialog();

} // namespace korva
