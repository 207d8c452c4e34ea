// A fake shell installed as the application's main form for one test.
#pragma once

#include "Fakes.h"
#include "interfaces/Application.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        shell = new FakeMainForm;
        shell->cf.appPath = dir.path() + QLatin1Char('/');
        shell->logon.UserId = QStringLiteral("admin");
        SetApplicationMainForm(shell);
    }
    void TearDown() override
    {
        SetApplicationMainForm(nullptr);
        delete shell;
    }
    static void pump()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    QTemporaryDir dir;
    FakeMainForm *shell = nullptr;
};

// A packet with text columns and rows.
inline plat::DataPacket textPacket(const QStringList &fields, const QList<QStringList> &rows)
{
    plat::DataPacket p;
    for (const QString &f : fields) {
        plat::FieldDef d;
        d.name = f;
        d.type = plat::FieldType::Text;
        d.size = 50;
        p.fields << d;
    }
    for (const QStringList &r : rows) {
        QList<plat::Variant> v;
        for (const QString &s : r)
            v << plat::Variant(s);
        p.appendRow(v);
    }
    return p;
}
