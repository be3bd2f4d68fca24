#pragma once
// One QApplication for a widget test program, on the offscreen platform unless one is set,
// with the user's configuration folder, the working-copy cache and the database password
// replaced, so that no window reads or writes the tester's own settings. Include in exactly
// one source of a test program.

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <memory>

namespace lineo::test {

class WidgetApplicationEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        m_config = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(m_config->isValid());
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
        qputenv("LINEO_CACHE_DIR", (m_config->path() + QStringLiteral("/cache")).toUtf8());
        qputenv("LINEO_DB_PASSWORD", "");
        static int argc = 1;
        static char name[] = "lineo-window-test";
        static char *argv[] = {name, nullptr};
        m_app = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override
    {
        m_app.reset();
        m_config.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<QApplication> m_app;
};

inline const auto *const widgetApplicationEnvironment =
    ::testing::AddGlobalTestEnvironment(new WidgetApplicationEnvironment);

} // namespace lineo::test
