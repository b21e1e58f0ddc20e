#include "tests/support/widget_app.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

class WidgetAppEnvironment final : public ::testing::Environment {
public:
    QApplication& app()
    {
        if (!m_app) m_app = std::make_unique<QApplication>(m_argc, m_argv);
        return *m_app;
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "qvtest";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

// The test runner owns the environment.
WidgetAppEnvironment* const environment =
    static_cast<WidgetAppEnvironment*>(::testing::AddGlobalTestEnvironment(new WidgetAppEnvironment));

}  // namespace

QApplication& widgetApp()
{
    return environment->app();
}

}  // namespace qv::test
