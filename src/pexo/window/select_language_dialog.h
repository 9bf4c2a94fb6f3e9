#ifndef QFT_PEXO_WINDOW_SELECT_LANGUAGE_DIALOG_H
#define QFT_PEXO_WINDOW_SELECT_LANGUAGE_DIALOG_H

#include <QDialog>

#include "ui_select_language_dialog.h"

namespace NPexo
{

// Chooses the user-interface language for the next start: a flag button
// stores the language number (42 German, 31 English) as the setting
// "Language", tells the user and accepts. Cancel and Escape store nothing.
// The running program keeps its language.
class CSelectLanguageDialog : public QDialog, private Ui::CSelectLanguageDialog
{
    Q_OBJECT

public:
    explicit CSelectLanguageDialog(QWidget* parent);
    ~CSelectLanguageDialog() override;

protected slots:
    void onButtonGerman();
    void onButtonEnglish();

private:
    void setLanguage(int language);
};

} // namespace NPexo

#endif
