/*
 * Gives tests a host launched as an automated run, with its files in a temporary folder that goes
 * away with the test. A file that the launch must see is written before the install, and the
 * channels are called after it. Installing a profile only adds the profile switch to an ordinary
 * run.
 */
#pragma once

#include "base/json.h"
#include "host/e2e_setup_boundary/setup_e2e_debug_state.h"
#include "tests/support/host_channels_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace kelmora::host {

// The host installed as an automated run, its debug state and gate in a temporary folder.
class E2EBoundaryTest : public HostChannelsTest {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString file(const QString& name) const { return QDir(folder.path()).filePath(name); }

    SetupE2EDebugState debugState() const
    {
        return SetupE2EDebugState(file(SetupE2EDebugState::fileName), platform.clock);
    }

    // For a second install reset delegate first, as the assignment destroys the old one only after
    // the new one is built.
    void installRun(QStringList switches)
    {
        switches.prepend(QStringLiteral("kelmora"));
        delegate = std::make_unique<AppDelegate>(CommandLine(switches), platform.services(), debugState());
        delegate->installDiagnosticsHandler(messenger);
    }

    void installProfile(const QString& profile, QStringList more = {})
    {
        more.prepend(QStringLiteral("--e2e-setup-boundary=") + profile);
        installRun(more);
    }

    // A failed open ends only this helper, not the calling test. The content is flushed when out
    // is destroyed.
    void writeFile(const QString& path, const QByteArray& content) const
    {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
    }

    // Gives nullopt while the file cannot be opened, so a test can poll for one not yet written.
    std::optional<json::Json> readJson(const QString& path) const
    {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return std::nullopt;
        return json::decode(in.readAll());
    }

    QTemporaryDir folder;
};

} // namespace kelmora::host
