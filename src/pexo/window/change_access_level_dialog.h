#ifndef QFT_PEXO_WINDOW_CHANGE_ACCESS_LEVEL_DIALOG_H
#define QFT_PEXO_WINDOW_CHANGE_ACCESS_LEVEL_DIALOG_H

#include <QDialog>

#include "pexo/base/access_level.h"
#include "ui_change_access_level_dialog.h"

namespace NPexo
{

// Sets the tool access level after checking the chosen level's password.
// As built it offers only "Customer" and hides the password row. OK with a
// wrong password shows "Incorrect Password" and rejects; the level then
// stays. GUI thread only.
class CChangeAccessLevelDialog : public QDialog, private Ui::ChangeAccessLevelDialog
{
    Q_OBJECT

public:
    explicit CChangeAccessLevelDialog(QWidget* parent);
    ~CChangeAccessLevelDialog() override;

    // The level of the first checked of Customer (2), Service (4), Advanced
    // Service (8), Factory (1), Development (1); 1 when none is checked.
    CAccessLevel::EAccessLevel selectedAccessLevel() const;
    // Enables the password field when the selected level has a password.
    void updatePasswordField();

private slots:
    void onRadioButtonToggled(bool a_bChecked);
    void onButtonBoxAccepted();

private:
    CAccessLevel::EAccessLevel m_eSelectedAccessLevel;
};

} // namespace NPexo

#endif
