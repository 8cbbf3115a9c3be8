#pragma once
// What the "TE" serial command does on screen: shows the test-command window
// without waiting and counts one more. A window that was closed (OK, Escape or
// its close box) is made afresh, so its count starts again.

#include <QPointer>

class QWidget;
class frmCommTest;

class CommTestWindow
{
public:
    explicit CommTestWindow(QWidget* owner = nullptr) : m_Owner(owner) { }
    ~CommTestWindow();
    CommTestWindow(const CommTestWindow&) = delete;
    CommTestWindow& operator=(const CommTestWindow&) = delete;

    void TestCommandReceived();
    // The window while it is shown; null when none is.
    frmCommTest* Window() const;

private:
    QWidget* m_Owner;
    QPointer<frmCommTest> m_Window;
};
