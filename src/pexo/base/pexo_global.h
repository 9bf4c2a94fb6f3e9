#ifndef QFT_PEXO_BASE_PEXO_GLOBAL_H
#define QFT_PEXO_BASE_PEXO_GLOBAL_H

#include <QObject>
#include <QString>

class QPrinter;

namespace NPexo
{

// The process-wide settings and build information: the last flash file, the
// port selection, the two extended views and the three connection timings
// (milliseconds), loaded from and saved to the program's settings store
// (a default-constructed QSettings: organisation and application name must be
// set first); the revision, the version taken from the revision keyword, the
// installation and help directories and the help collection name.
// GUI thread only. The setting "Language" is not held here.
class CGlobal : public QObject
{
    Q_OBJECT

public:
    // The program's one object, built by the first call, which must come after
    // the application object exists and has its identity.
    static CGlobal* instance();

    // Builds an object from the build's revision text and keyword. The program
    // uses instance(); other objects serve tests, which pass their own keyword.
    explicit CGlobal(const QString& a_oRevision = QString(),
                     const QString& a_oRevisionKeyword = QString());
    ~CGlobal() override;

    // Derives the version, loads the settings and checks the installation
    // directory (the parent of the program's directory). False, after an
    // "Error" box, when that directory is missing or not readable; the help
    // path then keeps its constructor value.
    bool initialize();

    // Read and write the seven settings. loadSettings checks no range and
    // emits nothing; saveSettings writes all seven keys and leaves the others.
    void loadSettings();
    void saveSettings();

    bool isValid() const;
    QString version() const;
    QString revision() const;
    QString helpPath() const;
    // "pexo_<version>_%2.qhc", with "." in the version turned into "_" and the
    // "%2" left for the caller, which puts the locale there.
    QString helpCollectionFileName() const;

    // One high-resolution printer, built by the first call.
    static QPrinter* printer();

    QString flashFileName() const;
    void setFlashFileName(const QString& a_oFlashFileName);
    QString portSelection() const;
    void setPortSelection(const QString& a_oPortSelection);
    bool extendedViewFileInformation() const;
    void setExtendedViewFileInformation(bool a_bOn);
    bool extendedViewDeviceConnection() const;
    void setExtendedViewDeviceConnection(bool a_bOn);

    // The timing setters store a value from 1000 to 300000 as it is and the
    // default for any other value (5000 reset delay, 3000 the two waits).
    int resetDelay() const;
    void setResetDelay(int a_iMilliseconds);
    int timeToWaitForPexo() const;
    void setTimeToWaitForPexo(int a_iMilliseconds);
    int timeToWaitBeforePexo() const;
    void setTimeToWaitBeforePexo(int a_iMilliseconds);

    // Two texts with no role in this program.
    QString fallbackText() const;
    void setFallbackText(const QString& a_oText);
    void setPreferredText(const QString& a_oText);
    QString effectiveText() const; // the preferred text unless empty, else the fallback

    static constexpr int MIN_TIMING = 1000;
    static constexpr int MAX_TIMING = 300000;
    static constexpr int DEFAULT_RESET_DELAY = 5000;
    static constexpr int DEFAULT_TIME_TO_WAIT_FOR_PEXO = 3000;
    static constexpr int DEFAULT_TIME_TO_WAIT_BEFORE_PEXO = 3000;

signals:
    void fileNameChanged();
    void portSelectionChanged();
    void extendedViewChangedFileInformation();
    void extendedViewChangedDeviceConnection();

private:
    bool m_bValid = false;
    QString m_oInstallPath;
    QString m_oVersion;
    QString m_oRevision;
    QString m_oRevisionKeyword;
    QString m_oHelpPath;
    QString m_oFallbackText;
    QString m_oPreferredText;
    QString m_oFlashFileName;
    QString m_oPortSelection;
    bool m_bExtendedViewFileInformation = false;
    bool m_bExtendedViewDeviceConnection = false;
    int m_iResetDelay = 0;
    int m_iTimeToWaitForPexo = 0;
    int m_iTimeToWaitBeforePexo = 0;
    bool m_bDebugBuild = false;
};

} // namespace NPexo

#endif
