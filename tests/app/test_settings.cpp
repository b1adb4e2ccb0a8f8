/*
 * Checks SettingsStore, which keeps string settings in an ini file named after the application
 * argument inside a given folder, and addresses each value by application, section and key. Each
 * test uses a temporary folder, and values written by one store are read back through a fresh
 * store on the same folder, as a later run would. Writes that cannot land must raise Failure.
 */
#include "failure.h"
#include "settingsstore.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vantor;

class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void absentValueGivesTheDefaultAndCreatesNothing()
    {
        QTemporaryDir folder;
        SettingsStore store(folder.path());
        // Reading an absent key returns the default that was passed in.
        QCOMPARE(store.GetSetting("Quillmark", "Vantor", "Extension", "mpp"), QStringLiteral("mpp"));
        QCOMPARE(store.GetSetting("Quillmark", "Vantor", "LastFolder", ""), QString());
        // A read alone creates no file in the folder.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "mpp";
        QTest::newRow("empty") << "";
        QTest::newRow("path with spaces") << "/home/ann/My Plans";
        QTest::newRow("commas and quotes") << "a, b, \"c\", 'd'";
        // Text that looks like an ini section header, an assignment or a comment must come back
        // unchanged.
        QTest::newRow("ini syntax") << "[Vantor]\nkey=value;comment #x";
        // A leading @, like the text "true" below, must come back as the same plain string and not
        // be read as another type.
        QTest::newRow("leading at sign") << "@Variant(x)";
        QTest::newRow("backslashes") << "C:\\\\Plans\\a.mpp\\";
        QTest::newRow("control characters") << QString::fromUtf8("\x01\x02\t\r\n\x1f\x7f");
        QTest::newRow("non-ASCII") << QString::fromUtf8("Z\xc3\xbcrich/\xe6\x97\xa5\xe6\x9c\xac/\xf0\x9f\x93\x81");
        QString scrambled;
        for (int code = 1; code <= 255; ++code)
            scrambled.append(QChar(code));
        QTest::newRow("every single-byte code") << scrambled;
        QTest::newRow("true as text") << "true";
        QTest::newRow("separator bar") << "/a|/b|/c";
    }
    void roundTrip()
    {
        QFETCH(QString, value);
        QTemporaryDir folder;
        {
            // Made in an inner block so this store is destroyed before the later one opens the
            // same folder.
            SettingsStore store(folder.path());
            store.SaveSetting("Quillmark", "Vantor", "Snapshot", value);
            // The second key checks that writing one value leaves its neighbours intact.
            store.SaveSetting("Quillmark", "Vantor", "Other", "kept");
        }
        // A fresh store, as in a later run, reads back exactly what was written.
        SettingsStore later(folder.path());
        QCOMPARE(later.GetSetting("Quillmark", "Vantor", "Snapshot", "default"), value);
        QCOMPARE(later.GetSetting("Quillmark", "Vantor", "Other", ""), QStringLiteral("kept"));
    }

    void addressedByApplicationSectionAndKey()
    {
        QTemporaryDir folder;
        SettingsStore store(folder.path());
        store.SaveSetting("Quillmark", "Vantor", "Extension", "txt");
        store.SaveSetting("Quillmark", "Other", "Extension", "doc");
        store.SaveSetting("Elsewhere", "Vantor", "Extension", "xls");
        // Saving an existing key replaces its value without touching the same key under another
        // section or application.
        store.SaveSetting("Quillmark", "Vantor", "Extension", "xml"); // replaces
        QCOMPARE(store.GetSetting("Quillmark", "Vantor", "Extension", ""), QStringLiteral("xml"));
        QCOMPARE(store.GetSetting("Quillmark", "Other", "Extension", ""), QStringLiteral("doc"));
        QCOMPARE(store.GetSetting("Elsewhere", "Vantor", "Extension", ""), QStringLiteral("xls"));
        // The store file takes its name from the application argument.
        QVERIFY(QFile::exists(folder.path() + "/Quillmark.ini"));
    }

    void storeThatCannotBeWrittenFails()
    {
        // A regular file where the store's folder should be: even root cannot
        // create the folder, so the write must fail rather than pass silently.
        test::TempTree tree;
        const QString blocker = tree.file(QStringLiteral("config"), "not a folder");
        SettingsStore store(blocker + QStringLiteral("/sub"));
        QVERIFY_THROWS_EXCEPTION(Failure, store.SaveSetting("Quillmark", "Vantor", "Extension", "txt"));

        // The store file itself replaced by a folder: the write cannot land.
        QTemporaryDir folder;
        // mkpath puts a folder where the ini file would go.
        QDir(folder.path()).mkpath(QStringLiteral("Quillmark.ini"));
        SettingsStore blocked(folder.path());
        QVERIFY_THROWS_EXCEPTION(Failure, blocked.SaveSetting("Quillmark", "Vantor", "Extension", "txt"));
    }

    void userFolderIsUnderTheTestHome()
    {
        // CTest points the configuration folder into the build tree.
        QVERIFY(SettingsStore::userFolder().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    }
};

QTEST_MAIN(TestSettings)
#include "test_settings.moc"
