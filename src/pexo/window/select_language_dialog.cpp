/*
 * Both language buttons lead through their slots to one shared step that stores the choice and
 * tells the user, and only then is the dialog accepted.
 */
#include "pexo/window/select_language_dialog.h"

#include <QLocale>
#include <QMessageBox>
#include <QSettings>

#include "pexo/window/images.h"

namespace NPexo
{

CSelectLanguageDialog::CSelectLanguageDialog(QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint)
{
    ensureImageResources();
    setupUi(this);
    connect(pushButtonGerman, SIGNAL(clicked()), this, SLOT(onButtonGerman()));
    connect(pushButtonEnglish, SIGNAL(clicked()), this, SLOT(onButtonEnglish()));
    connect(buttonBox, SIGNAL(rejected()), this, SLOT(reject()));
}

CSelectLanguageDialog::~CSelectLanguageDialog() = default;

// A default-constructed QSettings finds its storage through the application's organization and
// application names, so these must be set beforehand.
void CSelectLanguageDialog::setLanguage(int language)
{
    // Stored before the box, so the choice holds however the box ends.
    QSettings().setValue("Language", language);
    // The box is modal: the call returns once it is closed, so accept() in the calling slot runs
    // after that.
    QMessageBox::information(this, tr("Information"),
                             tr("The selected language will be used when the program is started the next time."),
                             QMessageBox::Ok, QMessageBox::NoButton);
}

void CSelectLanguageDialog::onButtonGerman()
{
    setLanguage(QLocale::German);
    accept();
}

void CSelectLanguageDialog::onButtonEnglish()
{
    setLanguage(QLocale::English);
    accept();
}

} // namespace NPexo
