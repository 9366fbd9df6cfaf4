// The "User Information" dialog: the user's name and location, which the first row of a new
// document and the chart's reference row carry. It translates itself when it is made.
#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kelvara {

class TuserForm : public QDialog {
    Q_OBJECT

public:
    explicit TuserForm(QWidget* owner = nullptr);

    static constexpr int HelpContext = 1350;

    QLineEdit* Name;
    QLineEdit* Location;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace kelvara
