<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>CAboutDialog</name>
    <message>
        <source>About Quilmoran Flash Tool</source>
        <translation>Über Quilmoran Flash Tool</translation>
    </message>
    <message>
        <source>Quilmoran Flash Tool</source>
        <translation>Quilmoran Flash Tool</translation>
    </message>
    <message>
        <source>Copyright (C) 2026 QUILMORAN Engine Controls GmbH, Germany</source>
        <translation>Copyright (C) 2026 QUILMORAN Engine Controls GmbH, Deutschland</translation>
    </message>
    <message>
        <source>Version: n/a</source>
        <translation>Version: n/v</translation>
    </message>
    <message>
        <source>Revision: n/a</source>
        <translation>Revision: n/v</translation>
    </message>
    <message>
        <source>Contact</source>
        <translation>Kontakt</translation>
    </message>
    <message>
        <source>Website</source>
        <translation>Webseite</translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation>E-Mail</translation>
    </message>
</context>
<context>
    <name>CAccessCtrlDialog</name>
    <message>
        <source>Access Control</source>
        <translation>Zugriffsschutz</translation>
    </message>
    <message>
        <source>PIN level</source>
        <translation>PIN-Stufe</translation>
    </message>
    <message>
        <source>Current PIN</source>
        <translation>Aktuelle PIN</translation>
    </message>
    <message>
        <source>New PIN</source>
        <translation>Neue PIN</translation>
    </message>
</context>
<context>
    <name>CAccessCtrlInfo</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>CAccessCtrlKeyDialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n. v.</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
</context>
<context>
    <name>CPexoMainWindow</name>
    <message>
        <source>Quilmoran Flash Tool </source>
        <translation>Quilmoran Flash Tool </translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Pfad</translation>
    </message>
    <message>
        <source>QUILMORAN File Information</source>
        <translation>QUILMORAN Dateiinformationen</translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation>Geräte-ID</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/v</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Typ</translation>
    </message>
    <message>
        <source>Hardware Version</source>
        <translation>Hardwareversion</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Softwareversion</translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation>Prüfsumme</translation>
    </message>
    <message>
        <source>Flash Start Address</source>
        <translation>Flash-Startadresse</translation>
    </message>
    <message>
        <source>QUILMORAN File Information - Extended View</source>
        <translation>QUILMORAN Dateiinformationen - Erweiterte Ansicht</translation>
    </message>
    <message>
        <source>Binary Start Address</source>
        <translation>Binär-Startadresse</translation>
    </message>
    <message>
        <source>Offset</source>
        <translation>Offset</translation>
    </message>
    <message>
        <source>Offset to next Header</source>
        <translation>Offset zum nächsten Header</translation>
    </message>
    <message>
        <source>Size</source>
        <translation>Größe</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Verbindung</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Connection - Extended Settings</source>
        <translation>Verbindung - Erweiterte Einstellungen</translation>
    </message>
    <message>
        <source>Reset Delay</source>
        <translation>Reset-Verzögerung</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>Update Request Timeout</source>
        <translation>Timeout Update-Anforderung</translation>
    </message>
    <message>
        <source>Start Timeout</source>
        <translation>Start-Timeout</translation>
    </message>
    <message>
        <source>Set to Defaults</source>
        <translation>Auf Standardwerte setzen</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Flash</source>
        <translation>Flashen</translation>
    </message>
</context>
<context>
    <name>CSelectLanguageDialog</name>
    <message>
        <source>Select Language</source>
        <translation>Sprache wählen</translation>
    </message>
    <message>
        <source>German</source>
        <translation>Deutsch</translation>
    </message>
    <message>
        <source>English</source>
        <translation>Englisch</translation>
    </message>
</context>
<context>
    <name>CSupportedDevicesDialog</name>
    <message>
        <source>Supported Devices</source>
        <translation>Unterstützte Geräte</translation>
    </message>
    <message>
        <source>Quilmoran Flash Tool</source>
        <translation>Quilmoran Flash Tool</translation>
    </message>
</context>
<context>
    <name>ChangeAccessLevelDialog</name>
    <message>
        <source>Change Access Level</source>
        <translation>Zugriffsebene ändern</translation>
    </message>
    <message>
        <source>Access Level</source>
        <translation>Zugriffsebene</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Kunde</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Advanced Service</source>
        <translation>Erweiterter Service</translation>
    </message>
    <message>
        <source>Factory</source>
        <translation>Werk</translation>
    </message>
    <message>
        <source>Development</source>
        <translation>Entwicklung</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>Passwort:</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlAuthKey</name>
    <message>
        <source>Set Reset All PINs Authorization Key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs setzen</translation>
    </message>
    <message>
        <source>Reset all PINs authorization key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Reset all PINs succeeded</source>
        <translation>Alle PINs erfolgreich zurückgesetzt</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Reset all PINs failed</source>
        <translation>Zurücksetzen aller PINs fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlBase</name>
    <message>
        <source>No Access</source>
        <translation>Kein Zugriff</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Pin level change failed</source>
        <translation>Wechsel der PIN-Stufe fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlChangePin</name>
    <message>
        <source>Change PIN</source>
        <translation>PIN ändern</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Change PIN succeeded</source>
        <translation>PIN erfolgreich geändert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Change PIN failed</source>
        <translation>Ändern der PIN fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlDisableAccessCtrl</name>
    <message>
        <source>Disable Access Control</source>
        <translation>Zugriffskontrolle deaktivieren</translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Access control disable succeeded</source>
        <translation>Zugriffskontrolle erfolgreich deaktiviert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Access control disable failed</source>
        <translation>Deaktivieren der Zugriffskontrolle fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlEnableAccessCtrl</name>
    <message>
        <source>Enable Access Control</source>
        <translation>Zugriffskontrolle aktivieren</translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Access control enable succeeded</source>
        <translation>Zugriffskontrolle erfolgreich aktiviert</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Access control enable failed</source>
        <translation>Aktivieren der Zugriffskontrolle fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlLogin</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Login succeeded</source>
        <translation>Anmeldung erfolgreich</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation>Anmeldung fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlLogout</name>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Logout succeeded</source>
        <translation>Erfolgreich abgemeldet</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Logout failed</source>
        <translation>Abmelden fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlMenu</name>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <source>Change PIN</source>
        <translation>PIN ändern</translation>
    </message>
    <message>
        <source>Reset all PINs</source>
        <translation>Alle PINs zurücksetzen</translation>
    </message>
    <message>
        <source>Disable access control</source>
        <translation>Zugriffskontrolle deaktivieren</translation>
    </message>
    <message>
        <source>Enable access control</source>
        <translation>Zugriffskontrolle aktivieren</translation>
    </message>
    <message>
        <source>Get reset all PINs request key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs abrufen</translation>
    </message>
    <message>
        <source>Set reset all PINs authorization key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs setzen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlPinLevel</name>
    <message>
        <source>Invalid</source>
        <translation>Ungültig</translation>
    </message>
    <message>
        <source>No Access</source>
        <translation>Kein Zugriff</translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation>Nur lesen</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Bediener</translation>
    </message>
    <message>
        <source>Service</source>
        <translation>Service</translation>
    </message>
    <message>
        <source>Master</source>
        <translation>Master</translation>
    </message>
    <message>
        <source>Full Access</source>
        <translation>Vollzugriff</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlRequestKey</name>
    <message>
        <source>Get Reset All PINs Request Key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs abrufen</translation>
    </message>
    <message>
        <source>Reset all PINs request key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Get request key failed</source>
        <translation>Abrufen des Anforderungsschlüssels fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlResetAllPins</name>
    <message>
        <source>Reset all PINs</source>
        <translation>Alle PINs zurücksetzen</translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Reset all PINs succeeded</source>
        <translation>Alle PINs erfolgreich zurückgesetzt</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>Reset all PINs failed</source>
        <translation>Zurücksetzen aller PINs fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NDeviceConnection::CDeviceConnectionThread</name>
    <message>
        <source>auto detect</source>
        <translation>automatische Erkennung</translation>
    </message>
</context>
<context>
    <name>NDownloadHandler::CDownloadHandlerIf</name>
    <message>
        <source>Request</source>
        <translation>Anfrage</translation>
    </message>
    <message>
        <source>Please, click OK when all possibly active IGXT connections have been released and the %1 has been stopped (it&apos;s power supply has been switched off)</source>
        <translation>Bitte klicken Sie auf OK, sobald alle eventuell aktiven IGXT-Verbindungen getrennt wurden und das %1 angehalten wurde (seine Stromversorgung ausgeschaltet wurde)</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No access rules are known for %1: it cannot be switched to its bootloader.</source>
        <translation>Für %1 sind keine Zugriffsregeln bekannt: Es kann nicht in seinen Bootloader geschaltet werden.</translation>
    </message>
    <message>
        <source>Error sending command %1.</source>
        <translation>Fehler beim Senden des Befehls %1.</translation>
    </message>
    <message>
        <source>Probably, device is in wrong state. Put device to manual and try again!</source>
        <translation>Das Gerät ist wahrscheinlich im falschen Zustand. Schalten Sie das Gerät auf Handbetrieb und versuchen Sie es erneut!</translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation>Bitte warten...</translation>
    </message>
    <message>
        <source>Disconnecting device</source>
        <translation>Gerät wird getrennt</translation>
    </message>
    <message>
        <source>Could not open port for bootloader.</source>
        <translation>Die Schnittstelle für den Bootloader konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Trying to open port</source>
        <translation>Schnittstelle wird geöffnet</translation>
    </message>
    <message>
        <source>No available port found.</source>
        <translation>Keine verfügbare Schnittstelle gefunden.</translation>
    </message>
    <message>
        <source>Resetting %1 in %2 seconds</source>
        <translation>%1 wird in %2 Sekunden zurückgesetzt</translation>
    </message>
    <message>
        <source>Connecting to bootloader of %1 in %2 seconds</source>
        <translation>Verbindung zum Bootloader von %1 in %2 Sekunden</translation>
    </message>
    <message>
        <source>Connecting to bootloader of %1</source>
        <translation>Verbindung zum Bootloader von %1</translation>
    </message>
    <message>
        <source>Please, restart the %1 now, or press &quot;Cancel&quot;</source>
        <translation>Bitte starten Sie das %1 jetzt neu, oder drücken Sie &quot;Abbrechen&quot;</translation>
    </message>
    <message>
        <source>Reading device information</source>
        <translation>Geräteinformationen werden gelesen</translation>
    </message>
    <message>
        <source>%1 compatible devices.</source>
        <translation>%1 kompatible Geräte.</translation>
    </message>
    <message>
        <source>Select device for installation.</source>
        <translation>Wählen Sie das Gerät für die Installation.</translation>
    </message>
    <message>
        <source>Error selecting device.</source>
        <translation>Fehler bei der Auswahl des Geräts.</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Verbindung zu %1</translation>
    </message>
    <message>
        <source>Could not allocate enough memory</source>
        <translation>Es konnte nicht genügend Speicher reserviert werden</translation>
    </message>
    <message>
        <source>Preparing download</source>
        <translation>Download wird vorbereitet</translation>
    </message>
    <message>
        <source>Could not open flash file for reading</source>
        <translation>Die Flash-Datei konnte nicht zum Lesen geöffnet werden</translation>
    </message>
    <message>
        <source>Flashing device</source>
        <translation>Gerät wird geflasht</translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation>Zeitüberschreitung</translation>
    </message>
    <message>
        <source>Could not flash device, because a timeout occured after %1% completion</source>
        <translation>Das Gerät konnte nicht geflasht werden, da nach %1% Fortschritt eine Zeitüberschreitung auftrat</translation>
    </message>
    <message>
        <source>Could not flash device, because an error occured</source>
        <translation>Das Gerät konnte nicht geflasht werden, da ein Fehler auftrat</translation>
    </message>
    <message>
        <source>Device has been successfully flashed. Please, check all configuration data.</source>
        <translation>Das Gerät wurde erfolgreich geflasht. Bitte prüfen Sie alle Konfigurationsdaten.</translation>
    </message>
    <message>
        <source>Reading transfer information</source>
        <translation>Übertragungsinformationen werden gelesen</translation>
    </message>
    <message>
        <source>Wrong device!
File is %1
Connected to %2</source>
        <translation>Falsches Gerät!
Datei ist für %1
Verbunden mit %2</translation>
    </message>
    <message>
        <source>Wrong hardware version!
File has %1.%2.%3.%4
Connected to %5.%6.%7.%8</source>
        <translation>Falsche Hardwareversion!
Datei hat %1.%2.%3.%4
Verbunden mit %5.%6.%7.%8</translation>
    </message>
    <message>
        <source>%1 has been selected.</source>
        <translation>%1 wurde ausgewählt.</translation>
    </message>
    <message>
        <source>Selected file is not a bootloader! Currently installed QUILMORAN Bootloader Updater accepts bootloader files, only!</source>
        <translation>Die ausgewählte Datei ist kein Bootloader! Der installierte QUILMORAN Bootloader Updater nimmt nur Bootloader-Dateien an!</translation>
    </message>
    <message>
        <source>Do you really want to install bootloader version %1.%2.%3.%4?</source>
        <translation>Wollen Sie wirklich die Bootloader-Version %1.%2.%3.%4 installieren?</translation>
    </message>
    <message>
        <source>Connected software unknown! Neither bootloader or QUILMORAN Bootloader Updater!</source>
        <translation>Verbundene Software unbekannt! Weder Bootloader noch QUILMORAN Bootloader Updater!</translation>
    </message>
    <message>
        <source>Format of the selected file unknown!</source>
        <translation>Format der ausgewählten Datei unbekannt!</translation>
    </message>
    <message>
        <source>Selected file is a bootloader! For a bootloader update, install QUILMORAN Bootloader Updater, first!</source>
        <translation>Die ausgewählte Datei ist ein Bootloader! Installieren Sie für ein Bootloader-Update zuerst den QUILMORAN Bootloader Updater!</translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file.</source>
        <translation>Sie haben nicht die nötige Zugriffsstufe, um diese Datei zu flashen.</translation>
    </message>
    <message>
        <source>Do you really want to install QUILMORAN %5 version %1.%2.%3.%4?</source>
        <translation>Wollen Sie wirklich QUILMORAN %5 Version %1.%2.%3.%4 installieren?</translation>
    </message>
    <message>
        <source>Do you really want to install QUILMORAN %5 version %1.%2.%3.%4, again?</source>
        <translation>Wollen Sie QUILMORAN %5 Version %1.%2.%3.%4 wirklich erneut installieren?</translation>
    </message>
    <message>
        <source>Do you really want to update QUILMORAN %9 from version %1.%2.%3.%4 to %5.%6.%7.%8?</source>
        <translation>Wollen Sie QUILMORAN %9 wirklich von Version %1.%2.%3.%4 auf %5.%6.%7.%8 aktualisieren?</translation>
    </message>
    <message>
        <source>Do you really want to downgrade QUILMORAN %9 from version %1.%2.%3.%4 to %5.%6.%7.%8?</source>
        <translation>Wollen Sie QUILMORAN %9 wirklich von Version %1.%2.%3.%4 auf die ältere Version %5.%6.%7.%8 zurücksetzen?</translation>
    </message>
    <message>
        <source>Do you really want to replace QUILMORAN %9 version %1.%2.%3.%4 by QUILMORAN %10 version %5.%6.%7.%8?</source>
        <translation>Wollen Sie QUILMORAN %9 Version %1.%2.%3.%4 wirklich durch QUILMORAN %10 Version %5.%6.%7.%8 ersetzen?</translation>
    </message>
    <message>
        <source>Please, click OK if only one ZOV device is connected via USB and you are ready to restart it (it&apos;s power supply has been switched off and on)</source>
        <translation>Bitte klicken Sie auf OK, wenn nur ein ZOV-Gerät über USB angeschlossen ist und Sie bereit sind, es neu zu starten (seine Stromversorgung wurde aus- und wieder eingeschaltet)</translation>
    </message>
    <message>
        <source>Activating Download session failed! Probably, device is in wrong state.</source>
        <translation>Aktivieren der Download-Sitzung fehlgeschlagen! Vermutlich ist das Gerät im falschen Zustand.</translation>
    </message>
    <message>
        <source>Bootloader supports unknown upgrader type!</source>
        <translation>Der Bootloader unterstützt einen unbekannten Upgrader-Typ!</translation>
    </message>
    <message>
        <source>Probably, PEXO version is too old!</source>
        <translation>Vermutlich ist die PEXO-Version zu alt!</translation>
    </message>
    <message>
        <source>Erasing flash...</source>
        <translation>Flash wird gelöscht...</translation>
    </message>
    <message>
        <source>Erasing flash failed! Device returns error.</source>
        <translation>Löschen des Flash fehlgeschlagen! Das Gerät meldet einen Fehler.</translation>
    </message>
    <message>
        <source>Downloading firmware...</source>
        <translation>Firmware wird übertragen...</translation>
    </message>
    <message>
        <source>Preparation of download failed! Invalid address.</source>
        <translation>Vorbereitung des Downloads fehlgeschlagen! Ungültige Adresse.</translation>
    </message>
    <message>
        <source>Error during reading file occured! Error: %1</source>
        <translation>Beim Lesen der Datei ist ein Fehler aufgetreten! Fehler: %1</translation>
    </message>
    <message>
        <source>Error occured during downloading of the firmware.</source>
        <translation>Beim Übertragen der Firmware ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Reset device...</source>
        <translation>Gerät wird zurückgesetzt...</translation>
    </message>
    <message>
        <source>Firmware flashed but USB reset failed! Manual start is necessary!</source>
        <translation>Firmware geflasht, aber der USB-Reset ist fehlgeschlagen! Ein manueller Start ist nötig!</translation>
    </message>
    <message>
        <source>Reconnect to device...</source>
        <translation>Verbindung zum Gerät wird wiederhergestellt...</translation>
    </message>
    <message>
        <source>Error occured during reconnect to bootloader.</source>
        <translation>Beim erneuten Verbinden mit dem Bootloader ist ein Fehler aufgetreten.</translation>
    </message>
    <message>
        <source>Boot Loader corrupted.</source>
        <translation>Bootloader beschädigt.</translation>
    </message>
    <message>
        <source>Firmware corrupted.</source>
        <translation>Firmware beschädigt.</translation>
    </message>
    <message>
        <source>Other error.</source>
        <translation>Anderer Fehler.</translation>
    </message>
    <message>
        <source>unknow error: </source>
        <translation>unbekannter Fehler: </translation>
    </message>
    <message>
        <source>Firmware check failed.</source>
        <translation>Firmwareprüfung fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Status Code: %1</source>
        <translation>Statuscode: %1</translation>
    </message>
    <message>
        <source>No DFU device in runtime mode found! Probably, device is in wrong state.</source>
        <translation>Kein DFU-Gerät im Laufzeitmodus gefunden! Vermutlich ist das Gerät im falschen Zustand.</translation>
    </message>
    <message>
        <source>Activating DFU mode for the device failed!</source>
        <translation>Aktivieren des DFU-Modus für das Gerät fehlgeschlagen!</translation>
    </message>
    <message>
        <source>No DFU device in DFU mode found! Probably, device is in wrong state.</source>
        <translation>Kein DFU-Gerät im DFU-Modus gefunden! Vermutlich ist das Gerät im falschen Zustand.</translation>
    </message>
</context>
<context>
    <name>NHelp::CHelpViewer</name>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No help available. The help collection file &quot;%1&quot; is missing.</source>
        <translation>Keine Hilfe verfügbar. Die Hilfesammlung &quot;%1&quot; fehlt.</translation>
    </message>
    <message>
        <source>Error %1 while running the help viewer (assistant).</source>
        <translation>Fehler %1 beim Ausführen des Hilfebetrachters (assistant).</translation>
    </message>
</context>
<context>
    <name>NIgxt::CDeviceID</name>
    <message>
        <source>unknown</source>
        <translation>unbekannt</translation>
    </message>
    <message>
        <source>IGX3+ 3x1.06</source>
        <translation>IGX3+ 3x1.06</translation>
    </message>
    <message>
        <source>IGX3+ 3x1.12</source>
        <translation>IGX3+ 3x1.12</translation>
    </message>
    <message>
        <source>IGX3+ 3xx.xx IGX3+ UNDETERMINED</source>
        <translation>IGX3+ 3xx.xx IGX3+ UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX3 3x1.06</source>
        <translation>IGX3 3x1.06</translation>
    </message>
    <message>
        <source>IGX3 3x1.12</source>
        <translation>IGX3 3x1.12</translation>
    </message>
    <message>
        <source>IGX3 3xx.xx UNDETERMINED</source>
        <translation>IGX3 3xx.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX4 4x2.16 Ventria</source>
        <translation>IGX4 4x2.16 Ventria</translation>
    </message>
    <message>
        <source>IGX4 4x2.12 Ventria</source>
        <translation>IGX4 4x2.12 Ventria</translation>
    </message>
    <message>
        <source>IGX4 4x1.08 Ventria</source>
        <translation>IGX4 4x1.08 Ventria</translation>
    </message>
    <message>
        <source>IGX4 4xx.xx Ventria UNDETERMINED</source>
        <translation>IGX4 4xx.xx Ventria UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX4 4x2.16</source>
        <translation>IGX4 4x2.16</translation>
    </message>
    <message>
        <source>IGX4 4x2.12</source>
        <translation>IGX4 4x2.12</translation>
    </message>
    <message>
        <source>IGX4 4x1.08</source>
        <translation>IGX4 4x1.08</translation>
    </message>
    <message>
        <source>IGX4 4x2.16 ZS</source>
        <translation>IGX4 4x2.16 ZS</translation>
    </message>
    <message>
        <source>IGX4 4x2.16 HE</source>
        <translation>IGX4 4x2.16 HE</translation>
    </message>
    <message>
        <source>IGX4 4x2.12 HE</source>
        <translation>IGX4 4x2.12 HE</translation>
    </message>
    <message>
        <source>IGX4 4x1.08 HE</source>
        <translation>IGX4 4x1.08 HE</translation>
    </message>
    <message>
        <source>IGX4 4xx.xx UNDETERMINED</source>
        <translation>IGX4 4xx.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX4+ 4x2.16</source>
        <translation>IGX4+ 4x2.16</translation>
    </message>
    <message>
        <source>IGX4+ 4x2.16 ZS</source>
        <translation>IGX4+ 4x2.16 ZS</translation>
    </message>
    <message>
        <source>IGX4+ 4xx.xx IGX4+ UNDETERMINED</source>
        <translation>IGX4+ 4xx.xx IGX4+ UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX5 5x1.08 SE</source>
        <translation>IGX5 5x1.08 SE</translation>
    </message>
    <message>
        <source>IGX5-SE 5xx.xx IGX5-SE UNDETERMINED</source>
        <translation>IGX5-SE 5xx.xx IGX5-SE UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX5 5x2.20 KESTA</source>
        <translation>IGX5 5x2.20 KESTA</translation>
    </message>
    <message>
        <source>IGX5 5xx.xx KESTA UNDETERMINED</source>
        <translation>IGX5 5xx.xx KESTA UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX5 5x2.24</source>
        <translation>IGX5 5x2.24</translation>
    </message>
    <message>
        <source>IGX5 5x2.20</source>
        <translation>IGX5 5x2.20</translation>
    </message>
    <message>
        <source>IGX5 5x2.16</source>
        <translation>IGX5 5x2.16</translation>
    </message>
    <message>
        <source>IGX5 5x2.16 ZS</source>
        <translation>IGX5 5x2.16 ZS</translation>
    </message>
    <message>
        <source>IGX5 5xx.xx UNDETERMINED</source>
        <translation>IGX5 5xx.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX5+ 5x2.24</source>
        <translation>IGX5+ 5x2.24</translation>
    </message>
    <message>
        <source>IGX5+ 5xx.xx IGX5+ UNDETERMINED</source>
        <translation>IGX5+ 5xx.xx IGX5+ UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX6 6x2.24 KESTA</source>
        <translation>IGX6 6x2.24 KESTA</translation>
    </message>
    <message>
        <source>IGX6 6xx.xx KESTA UNDETERMINED</source>
        <translation>IGX6 6xx.xx KESTA UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX6 6x2.24</source>
        <translation>IGX6 6x2.24</translation>
    </message>
    <message>
        <source>IGX6 6xx.xx UNDETERMINED</source>
        <translation>IGX6 6xx.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX6 6x2.24 MS</source>
        <translation>IGX6 6x2.24 MS</translation>
    </message>
    <message>
        <source>IGX6-MS 6xx.xx IGX6-MS UNDETERMINED</source>
        <translation>IGX6-MS 6xx.xx IGX6-MS UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX8 852.24</source>
        <translation>IGX8 852.24</translation>
    </message>
    <message>
        <source>IGX8 852.16</source>
        <translation>IGX8 852.16</translation>
    </message>
    <message>
        <source>IGX8 851.12</source>
        <translation>IGX8 851.12</translation>
    </message>
    <message>
        <source>IGX8 85x.xx UNDETERMINED</source>
        <translation>IGX8 85x.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>IGX1 1x1.04</source>
        <translation>IGX1 1x1.04</translation>
    </message>
    <message>
        <source>IGX1 1x1.06</source>
        <translation>IGX1 1x1.06</translation>
    </message>
    <message>
        <source>IGX1 1x1.08</source>
        <translation>IGX1 1x1.08</translation>
    </message>
    <message>
        <source>IGX1 1xx.xx UNDETERMINED</source>
        <translation>IGX1 1xx.xx UNDETERMINED</translation>
    </message>
    <message>
        <source>Trelin</source>
        <translation>Trelin</translation>
    </message>
    <message>
        <source>Trelin UNDETERMINED</source>
        <translation>Trelin UNDETERMINED</translation>
    </message>
    <message>
        <source>Trelin3</source>
        <translation>Trelin3</translation>
    </message>
    <message>
        <source>Trelin3 UNDETERMINED</source>
        <translation>Trelin3 UNDETERMINED</translation>
    </message>
    <message>
        <source>Rotavo300</source>
        <translation>Rotavo300</translation>
    </message>
    <message>
        <source>Rotavo UNDETERMINED</source>
        <translation>Rotavo UNDETERMINED</translation>
    </message>
    <message>
        <source>Noxel</source>
        <translation>Noxel</translation>
    </message>
    <message>
        <source>Noxa UNDETERMINED</source>
        <translation>Noxa UNDETERMINED</translation>
    </message>
    <message>
        <source>SKARN-DC ESP</source>
        <translation>SKARN-DC ESP</translation>
    </message>
    <message>
        <source>SKARN-DC ESP UNDETERMINED</source>
        <translation>SKARN-DC ESP UNDETERMINED</translation>
    </message>
    <message>
        <source>SKARN-DC COP</source>
        <translation>SKARN-DC COP</translation>
    </message>
    <message>
        <source>SKARN-DC COP UNDETERMINED</source>
        <translation>SKARN-DC COP UNDETERMINED</translation>
    </message>
</context>
<context>
    <name>NPexo::CAboutDialog</name>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Revision: %1</source>
        <translation>Revision: %1</translation>
    </message>
    <message>
        <source>QUILMORAN Engine Controls GmbH

Musterstrasse 12
12345 Beispielstadt

Germany</source>
        <translation>QUILMORAN Engine Controls GmbH

Musterstraße 12
12345 Beispielstadt

Deutschland</translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://www.quilmoran.example&quot;&gt;www.quilmoran.example&lt;/a&gt;</source>
        <translation>&lt;a href=&quot;https://www.quilmoran.example&quot;&gt;www.quilmoran.example&lt;/a&gt;</translation>
    </message>
    <message>
        <source>support@quilmoran.example</source>
        <translation>support@quilmoran.example</translation>
    </message>
</context>
<context>
    <name>NPexo::CAccessLevel</name>
    <message>
        <source>READ ONLY</source>
        <translation>NUR LESEN</translation>
    </message>
    <message>
        <source>CUSTOMER</source>
        <translation>KUNDE</translation>
    </message>
    <message>
        <source>SERVICE</source>
        <translation>SERVICE</translation>
    </message>
    <message>
        <source>ADV. SERVICE</source>
        <translation>ERW. SERVICE</translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation>UNBEKANNT</translation>
    </message>
</context>
<context>
    <name>NPexo::CChangeAccessLevelDialog</name>
    <message>
        <source>Incorrect Password</source>
        <translation>Falsches Passwort</translation>
    </message>
    <message>
        <source>You didn&apos;t enter the correct password for the chosen access level. Thus the access level remains unchanged.</source>
        <translation>Sie haben nicht das richtige Passwort für die gewählte Zugriffsebene eingegeben. Die Zugriffsebene bleibt daher unverändert.</translation>
    </message>
</context>
<context>
    <name>NPexo::CGlobal</name>
    <message>
        <source>Debug Build %1</source>
        <translation>Debug-Build %1</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>The Quilmoran Flash Tool install path &quot;%1&quot; does not exist or is not readable. Please reinstall the application.</source>
        <translation>Der Installationspfad &quot;%1&quot; des Quilmoran Flash Tool existiert nicht oder ist nicht lesbar. Bitte installieren Sie die Anwendung neu.</translation>
    </message>
</context>
<context>
    <name>NPexo::CPexoMainWindow</name>
    <message>
        <source>&amp;Open...</source>
        <translation>&amp;Öffnen...</translation>
    </message>
    <message>
        <source>Open flash file</source>
        <translation>Flash-Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Write Header</source>
        <translation>Header &amp;schreiben</translation>
    </message>
    <message>
        <source>Write header to flash file</source>
        <translation>Header in die Flash-Datei schreiben</translation>
    </message>
    <message>
        <source>&amp;Change Access Level</source>
        <translation>Zugriffsebene ä&amp;ndern</translation>
    </message>
    <message>
        <source>Change access level to flash device.</source>
        <translation>Zugriffsebene zum Flashen des Geräts ändern.</translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Quit Quilmoran Flash Tool</source>
        <translation>Quilmoran Flash Tool beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Strg+Q</translation>
    </message>
    <message>
        <source>&amp;Extended file information view</source>
        <translation>&amp;Erweiterte Dateiinformationen</translation>
    </message>
    <message>
        <source>Check to show extended QUILMORAN file information; uncheck to display only short view.</source>
        <translation>Anhaken, um die erweiterten QUILMORAN Dateiinformationen zu zeigen; abhaken, um nur die kurze Ansicht zu zeigen.</translation>
    </message>
    <message>
        <source>&amp;Extended connection settings</source>
        <translation>Erweiterte &amp;Verbindungseinstellungen</translation>
    </message>
    <message>
        <source>Check to show extended connection settings; uncheck to display only short view.</source>
        <translation>Anhaken, um die erweiterten Verbindungseinstellungen zu zeigen; abhaken, um nur die kurze Ansicht zu zeigen.</translation>
    </message>
    <message>
        <source>&amp;Reload file</source>
        <translation>Datei neu &amp;laden</translation>
    </message>
    <message>
        <source>Reload file information</source>
        <translation>Dateiinformationen neu laden</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>&amp;Flash device</source>
        <translation>Gerät &amp;flashen</translation>
    </message>
    <message>
        <source>Flash device with selected file</source>
        <translation>Gerät mit der gewählten Datei flashen</translation>
    </message>
    <message>
        <source>&amp;Search devices</source>
        <translation>Geräte &amp;suchen</translation>
    </message>
    <message>
        <source>Search devices</source>
        <translation>Geräte suchen</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Sprache</translation>
    </message>
    <message>
        <source>Change the language used by Quilmoran Flash Tool</source>
        <translation>Die Sprache von Quilmoran Flash Tool ändern</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Show help for Quilmoran Flash Tool</source>
        <translation>Hilfe zu Quilmoran Flash Tool anzeigen</translation>
    </message>
    <message>
        <source>&amp;About Quilmoran Flash Tool</source>
        <translation>Ü&amp;ber Quilmoran Flash Tool</translation>
    </message>
    <message>
        <source>Show information about Quilmoran Flash Tool</source>
        <translation>Informationen über Quilmoran Flash Tool anzeigen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation>&amp;Gerät</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Gerät</translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation>Version: %1</translation>
    </message>
    <message>
        <source>Status Code: %1</source>
        <translation>Statuscode: %1</translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file!</source>
        <translation>Sie haben nicht die erforderliche Zugriffsstufe, um diese Datei zu flashen!</translation>
    </message>
    <message>
        <source>Flash file not valid!</source>
        <translation>Flash-Datei ungültig!</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Save the configuration, before you start the firmware update or downgrade!

Do you really want to proceed?</source>
        <translation>Sichern Sie die Konfiguration, bevor Sie das Firmware-Update oder -Downgrade starten!

Wollen Sie wirklich fortfahren?</translation>
    </message>
    <message>
        <source>Could not open port.</source>
        <translation>Port konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Could not exchange header information.</source>
        <translation>Header-Informationen konnten nicht ausgetauscht werden.</translation>
    </message>
    <message>
        <source>Could not exchange transfer information.</source>
        <translation>Übertragungsinformationen konnten nicht ausgetauscht werden.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <source>No port available.</source>
        <translation>Kein Port verfügbar.</translation>
    </message>
    <message>
        <source>No result due to missing flash file info and empty port list.</source>
        <translation>Kein Ergebnis wegen fehlender Flash-Datei-Informationen und leerer Portliste.</translation>
    </message>
    <message>
        <source>No result due to empty port list.</source>
        <translation>Kein Ergebnis wegen leerer Portliste.</translation>
    </message>
    <message>
        <source>Device list not ready, yet.</source>
        <translation>Geräteliste noch nicht bereit.</translation>
    </message>
    <message>
        <source>Result not ready, yet.</source>
        <translation>Ergebnis noch nicht bereit.</translation>
    </message>
    <message>
        <source>The following devices with errors were found:
</source>
        <translation>Folgende fehlerhafte Geräte wurden gefunden:
</translation>
    </message>
    <message>
        <source>Not responding devices</source>
        <translation>Nicht antwortende Geräte</translation>
    </message>
    <message>
        <source>No powered QUILMORAN device found.</source>
        <translation>Kein eingeschaltetes QUILMORAN-Gerät gefunden.</translation>
    </message>
    <message>
        <source>Powered QUILMORAN device found:</source>
        <translation>Eingeschaltetes QUILMORAN-Gerät gefunden:</translation>
    </message>
    <message>
        <source>Powered QUILMORAN devices found:</source>
        <translation>Eingeschaltete QUILMORAN-Geräte gefunden:</translation>
    </message>
    <message>
        <source>%1: %2 [HW %7.%8.%9.%10] update requested by bootloader %3.%4.%5.%6</source>
        <translation>%1: %2 [HW %7.%8.%9.%10] Update angefordert von Bootloader %3.%4.%5.%6</translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] update requested by bootloader updater %3.%4.%5.%6</source>
        <translation>%1: %2  [HW %7.%8.%9.%10] Update angefordert von Bootloader-Updater %3.%4.%5.%6</translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] manufacturing %3.%4.%5.%6</source>
        <translation>%1: %2  [HW %7.%8.%9.%10] Fertigung %3.%4.%5.%6</translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] firmware %3.%4.%5.%6</source>
        <translation>%1: %2  [HW %7.%8.%9.%10] Firmware %3.%4.%5.%6</translation>
    </message>
    <message>
        <source>&lt;div align=left&gt;&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;&lt;/align&gt;</source>
        <translation>&lt;div align=left&gt;&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;&lt;/align&gt;</translation>
    </message>
    <message>
        <source>No result due to missing flash file info.</source>
        <translation>Kein Ergebnis wegen fehlender Flash-Datei-Informationen.</translation>
    </message>
    <message>
        <source>Compatible %1 found.</source>
        <translation>Kompatibles Gerät %1 gefunden.</translation>
    </message>
    <message>
        <source>%1 is getting flashed.</source>
        <translation>%1 wird geflasht.</translation>
    </message>
    <message>
        <source>Connected to %1 bootloader.</source>
        <translation>Mit dem Bootloader von %1 verbunden.</translation>
    </message>
    <message>
        <source>Connected to %1 bootloader updater.</source>
        <translation>Mit dem Bootloader-Updater von %1 verbunden.</translation>
    </message>
    <message>
        <source>IGX8 is not supported by Quilmoran Flash Tool.</source>
        <translation>IGX8 wird vom Quilmoran Flash Tool nicht unterstützt.</translation>
    </message>
    <message>
        <source>Firmware update/downgrade is possible by SD card, only!</source>
        <translation>Firmware-Update/-Downgrade ist nur über SD-Karte möglich!</translation>
    </message>
    <message>
        <source>No powered %1 found.</source>
        <translation>Kein eingeschaltetes Gerät %1 gefunden.</translation>
    </message>
    <message>
        <source>No compatible %1 found.</source>
        <translation>Kein kompatibles Gerät %1 gefunden.</translation>
    </message>
    <message>
        <source>Nevertheless, it could be possible to flash a device.</source>
        <translation>Trotzdem kann es möglich sein, ein Gerät zu flashen.</translation>
    </message>
    <message>
        <source>Just press the &quot;Flash&quot; button and follow the instructions given by the pop-up windows.</source>
        <translation>Drücken Sie einfach die Schaltfläche &quot;Flashen&quot; und folgen Sie den Anweisungen in den Dialogfenstern.</translation>
    </message>
    <message>
        <source>Select flash file</source>
        <translation>Flash-Datei auswählen</translation>
    </message>
    <message>
        <source>QUILMORAN Firmware File (*.fwf);;QUILMORAN Bootloader File (*.blf)</source>
        <translation>QUILMORAN-Firmwaredatei (*.fwf);;QUILMORAN-Bootloaderdatei (*.blf)</translation>
    </message>
    <message>
        <source>n/a</source>
        <translation>n/v</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>WRONG</source>
        <translation>FALSCH</translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation>UNBEKANNT</translation>
    </message>
    <message>
        <source>No further header</source>
        <translation>Kein weiterer Header</translation>
    </message>
    <message>
        <source>Next header at: 0x%1</source>
        <translation>Nächster Header bei: 0x%1</translation>
    </message>
    <message>
        <source>BROKEN</source>
        <translation>DEFEKT</translation>
    </message>
    <message>
        <source>File valid.</source>
        <translation>Datei gültig.</translation>
    </message>
    <message>
        <source>File is not a valid QUILMORAN file.</source>
        <translation>Die Datei ist keine gültige QUILMORAN-Datei.</translation>
    </message>
    <message>
        <source>File size is not valid.</source>
        <translation>Die Dateigröße ist ungültig.</translation>
    </message>
    <message>
        <source>Flash start address is not valid.</source>
        <translation>Die Flash-Startadresse ist ungültig.</translation>
    </message>
    <message>
        <source>File size and flash start address are not valid.</source>
        <translation>Dateigröße und Flash-Startadresse sind ungültig.</translation>
    </message>
    <message>
        <source>Checksum is not valid.</source>
        <translation>Die Prüfsumme ist ungültig.</translation>
    </message>
    <message>
        <source>File size and checksum are not valid.</source>
        <translation>Dateigröße und Prüfsumme sind ungültig.</translation>
    </message>
    <message>
        <source>Flash start address and checksum are not valid.</source>
        <translation>Flash-Startadresse und Prüfsumme sind ungültig.</translation>
    </message>
    <message>
        <source>File size, flash start address and checksum are not valid.</source>
        <translation>Dateigröße, Flash-Startadresse und Prüfsumme sind ungültig.</translation>
    </message>
    <message>
        <source>Flash file name is not valid.</source>
        <translation>Der Name der Flash-Datei ist ungültig.</translation>
    </message>
    <message>
        <source>No flash file selected.</source>
        <translation>Keine Flash-Datei ausgewählt.</translation>
    </message>
    <message>
        <source>%1 not found.</source>
        <translation>%1 nicht gefunden.</translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file.</source>
        <translation>Sie haben nicht die nötige Zugriffsstufe, um diese Datei zu flashen.</translation>
    </message>
    <message>
        <source>Could not open file.</source>
        <translation>Die Datei konnte nicht geöffnet werden.</translation>
    </message>
    <message>
        <source>Could not read %1.</source>
        <translation>%1 konnte nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Unknown header result.</source>
        <translation>Unbekanntes Header-Ergebnis.</translation>
    </message>
    <message>
        <source>Could not write the header to %1.</source>
        <translation>Der Header konnte nicht nach %1 geschrieben werden.</translation>
    </message>
</context>
<context>
    <name>NPexo::CSelectLanguageDialog</name>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>The selected language will be used when the program is started the next time.</source>
        <translation>Die gewählte Sprache wird beim nächsten Start des Programms verwendet.</translation>
    </message>
</context>
<context>
    <name>NPexo::CSupportedDevicesDialog</name>
    <message>
        <source>Quilmoran Flash Tool Version %1 Revision %2</source>
        <translation>Quilmoran Flash Tool Version %1 Revision %2</translation>
    </message>
    <message>
        <source>Ignition Controller</source>
        <translation>Zündsteuergerät</translation>
    </message>
    <message>
        <source>Stepper Motor Driver</source>
        <translation>Schrittmotortreiber</translation>
    </message>
    <message>
        <source>Speed Governor</source>
        <translation>Drehzahlregler</translation>
    </message>
    <message>
        <source>Emission Controller</source>
        <translation>Abgassteuergerät</translation>
    </message>
    <message>
        <source>SKARN Throttle Body</source>
        <translation>SKARN Drosselklappe</translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Executable &apos;%1&apos; requires Qt %2, found Qt %3.</source>
        <translation>Das Programm &apos;%1&apos; benötigt Qt %2, gefunden wurde Qt %3.</translation>
    </message>
    <message>
        <source>Incompatible Qt Library Error</source>
        <translation>Inkompatible Qt-Bibliothek</translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>not available</source>
        <translation>nicht verfügbar</translation>
    </message>
    <message>
        <source>%1:%2:%3.%4</source>
        <comment>time format hours, minutes, seconds (hours are formatted using the locale&apos;s group separator, i.e. 12.345.678 or 12,345,678)</comment>
        <translation>%1:%2:%3,%4</translation>
    </message>
    <message>
        <source>BTDC</source>
        <translation>vOT</translation>
    </message>
    <message>
        <source>ADV</source>
        <translation>FRÜH</translation>
    </message>
    <message>
        <source>ATDC</source>
        <translation>nOT</translation>
    </message>
    <message>
        <source>RET</source>
        <translation>SPÄT</translation>
    </message>
    <message>
        <source>error</source>
        <comment>invalid temperature in formatTemperature (i.e. sensor failure)</comment>
        <translation>Fehler</translation>
    </message>
</context>
</TS>
