// The program's entry function, run in this process exactly as main runs it,
// with the user driver started by the application object. One run per
// process: the program's singletons outlive it.
#include <QDir>
#include <QFile>
#include <QMetaType>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "pexo/window/meta_types.h"
#include "pexo/window/pexo_program.h"
#include "userdriver/user_driver.h"

namespace {

// Runs the whole program once against a temporary home directory and judges it by what it leaves
// behind: exit code, driver record, settings file and registered type names. The environment, the
// settings file and the user script must be ready before runPexo() is called, since it returns
// only after the script has closed the window.
TEST(EntryTest, RunsTheProgramAndRegistersTheTypeNames)
{
    QTemporaryDir oTemp;
    ASSERT_TRUE(oTemp.isValid());
    QDir(oTemp.path()).mkpath("config/QUILMORAN");
    QDir(oTemp.path()).mkpath("home");
    // Set before the program starts, so that its settings are looked up in the temporary directory
    // and not in the user's own.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(oTemp.path() + "/config"));
    qputenv("HOME", QFile::encodeName(oTemp.path() + "/home"));
    QFile oSettings(oTemp.path() + "/config/QUILMORAN/Quilmoran Flash Tool.conf");
    ASSERT_TRUE(oSettings.open(QIODevice::WriteOnly));
    // 31 is the number the language dialog stores for English. No ResetDelay is written, so the
    // one found later comes from the program.
    oSettings.write("[General]\nLanguage=31\n");
    oSettings.close();

    const QString oRecord = oTemp.path() + "/record.txt";
    NTestSupport::CUserDriver::installAtStartup("window read label_5 ; close\n", oRecord);
    // argv needs writable characters, hence the byte arrays, which live until the call is over.
    // The closing null is not counted in the 3.
    QByteArray oProgram("pexo");
    QByteArray oPlatform("-platform");
    QByteArray oOffscreen("offscreen");
    char* apcArguments[] = {oProgram.data(), oPlatform.data(), oOffscreen.data(), nullptr};
    EXPECT_EQ(NPexo::runPexo(3, apcArguments), 0);

    QFile oRecorded(oRecord);
    ASSERT_TRUE(oRecorded.open(QIODevice::ReadOnly));
    EXPECT_EQ(oRecorded.readAll(), "read\tlabel_5\tQLabel\tPath\t1\t1\n");
    ASSERT_TRUE(oSettings.open(QIODevice::ReadOnly));
    EXPECT_TRUE(oSettings.readAll().contains("ResetDelay=5000"));

    // The ten number names alias the built-in types.
    const QList<QPair<const char*, int>> oNames = {
        {"TInt8", QMetaType::SChar},     {"TUint8", QMetaType::UChar},   {"TInt16", QMetaType::Short},
        {"TUint16", QMetaType::UShort},  {"TInt32", QMetaType::Int},     {"TUint32", QMetaType::UInt},
        {"TInt64", QMetaType::LongLong}, {"TUint64", QMetaType::ULongLong}, {"TFloat32", QMetaType::Float},
        {"TFloat64", QMetaType::Double},
        {"TPortList", qMetaTypeId<TPortList>()},
        {"TPortMap", qMetaTypeId<TPortMap>()},
        {"TPortKeyList", qMetaTypeId<TPortKeyList>()},
        {"TDeviceList", qMetaTypeId<TDeviceList>()},
        {"NDeviceConnection::CDeviceConnectionThread::EState",
         qMetaTypeId<NDeviceConnection::CDeviceConnectionThread::EState>()},
    };
    for (const auto& roName : oNames)
        EXPECT_EQ(QMetaType::type(roName.first), roName.second) << roName.first;
    // This type has no id to compare with here, so only its registration is checked.
    EXPECT_NE(QMetaType::type("NFirmware::CHeader"), int(QMetaType::UnknownType));
}

} // namespace
