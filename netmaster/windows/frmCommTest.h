#pragma once
// "Test Command Recieved": a small fixed-size window that counts the test
// commands of the custom serial control. Shown without waiting; its count
// starts at 0 each time the window is made, so the first test command after
// the window was closed shows 1. "OK" (default and cancel button) closes it.

#include <QDialog>

class QLabel;

class frmCommTest : public QDialog
{
    Q_OBJECT
public:
    explicit frmCommTest(QWidget* parent = nullptr);

    // The count shown becomes its leading number plus 1.
    void IncrementCount();
    QString CountText() const;

private:
    QLabel* lblCount = nullptr;
};
