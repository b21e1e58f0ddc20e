#include "tests/support/widget_app.h"

#include "core/un_falha_banco.h"
#include "platform/ui/qt/guarded_application.h"

#include <gtest/gtest.h>

#include <memory>

namespace qv::test {
namespace {

class WidgetAppEnvironment final : public ::testing::Environment {
public:
    QApplication& app()
    {
        if (!m_app) {
            // As in the programs: a failure escaping a handler is told, not fatal.
            auto app = std::make_unique<qv::ui::GuardedApplication>(m_argc, m_argv);
            app->setFailureHandler(qv::relatarFalhaEscapada);
            m_app = std::move(app);
        }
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
