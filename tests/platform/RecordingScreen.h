/*
 * Test helpers: a view controller that logs each load and appearance call as "<name>.<call>" into
 * a list the caller owns, and a joiner for comparing such logs.
 */
#pragma once

#include <QStringList>

#include "platform/NavigationController.h"
#include "platform/ViewController.h"

// A screen that writes each lifecycle call into a shared log as "<name>.<call>".
class RecordingScreen : public platform::ViewController
{
public:
    // The log is borrowed and must outlive the screen; screens handed one list record into a
    // single shared order.
    RecordingScreen(const QString& name, QStringList* log)
        : m_name(name)
        , m_log(log)
    {
        setTitle(name);
    }

    int loads = 0;
    bool hadNavigationControllerAtLoad = false;

protected:
    void viewDidLoad() override
    {
        ++loads;
        // Tells whether the screen already had a navigation controller when its view loaded.
        hadNavigationControllerAtLoad = navigationController() != nullptr;
        record(QStringLiteral("load"));
    }
    void viewWillAppear(bool) override { record(QStringLiteral("willAppear")); }
    void viewDidAppear(bool) override { record(QStringLiteral("didAppear")); }
    void viewWillDisappear(bool) override { record(QStringLiteral("willDisappear")); }
    void viewDidDisappear(bool) override { record(QStringLiteral("didDisappear")); }

private:
    void record(const QString& call) { m_log->append(m_name + QLatin1Char('.') + call); }

    QString m_name;
    QStringList* m_log;
};

// gtest prints QStringList poorly; compare joined texts instead.
inline std::string joined(const QStringList& log)
{
    // For example, the entries "A.load" and "A.willAppear" become "A.load A.willAppear".
    return log.join(QStringLiteral(" ")).toStdString();
}
