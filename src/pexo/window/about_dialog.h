#ifndef QFT_PEXO_WINDOW_ABOUT_DIALOG_H
#define QFT_PEXO_WINDOW_ABOUT_DIALOG_H

#include <QDialog>

#include "ui_about_dialog.h"

namespace NPexo
{

// The about box: logo, product name, rights notice, the build's version and
// revision, and the maker's address, web site and e-mail address.
class CAboutDialog : public QDialog, private Ui::CAboutDialog
{
    Q_OBJECT

public:
    explicit CAboutDialog(QWidget* parent);
    ~CAboutDialog() override;
};

} // namespace NPexo

#endif
