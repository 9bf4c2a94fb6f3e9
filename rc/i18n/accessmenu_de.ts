<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAccessCtrlKeyDialog</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_key_dialog.ui" line="14"/>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_key_dialog.ui" line="20"/>
        <source>n/a</source>
        <translation>n. v.</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_key_dialog.ui" line="30"/>
        <source>Serial number</source>
        <translation>Seriennummer</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlAuthKey</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="17"/>
        <source>Set Reset All PINs Authorization Key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs setzen</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="18"/>
        <source>Reset all PINs authorization key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="27"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="27"/>
        <source>Reset all PINs succeeded</source>
        <translation>Alle PINs erfolgreich zurückgesetzt</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="29"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_auth_key.cpp" line="29"/>
        <source>Reset all PINs failed</source>
        <translation>Zurücksetzen aller PINs fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlChangePin</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_change_pin.cpp" line="14"/>
        <source>Change PIN</source>
        <translation>PIN ändern</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_change_pin.cpp" line="48"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_change_pin.cpp" line="48"/>
        <source>Change PIN succeeded</source>
        <translation>PIN erfolgreich geändert</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_change_pin.cpp" line="50"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_change_pin.cpp" line="50"/>
        <source>Change PIN failed</source>
        <translation>Ändern der PIN fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlDisableAccessCtrl</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="14"/>
        <source>Disable Access Control</source>
        <translation>Zugriffskontrolle deaktivieren</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="15"/>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="31"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="31"/>
        <source>Access control disable succeeded</source>
        <translation>Zugriffskontrolle erfolgreich deaktiviert</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="33"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_disable_access_ctrl.cpp" line="33"/>
        <source>Access control disable failed</source>
        <translation>Deaktivieren der Zugriffskontrolle fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlEnableAccessCtrl</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="14"/>
        <source>Enable Access Control</source>
        <translation>Zugriffskontrolle aktivieren</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="15"/>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="31"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="31"/>
        <source>Access control enable succeeded</source>
        <translation>Zugriffskontrolle erfolgreich aktiviert</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="33"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_enable_access_ctrl.cpp" line="33"/>
        <source>Access control enable failed</source>
        <translation>Aktivieren der Zugriffskontrolle fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlLogout</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_logout.cpp" line="13"/>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_logout.cpp" line="23"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_logout.cpp" line="23"/>
        <source>Logout succeeded</source>
        <translation>Erfolgreich abgemeldet</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_logout.cpp" line="25"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_logout.cpp" line="25"/>
        <source>Logout failed</source>
        <translation>Abmelden fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlMenu</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="39"/>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="41"/>
        <source>Logout</source>
        <translation>Abmelden</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="43"/>
        <source>Change PIN</source>
        <translation>PIN ändern</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="45"/>
        <source>Reset all PINs</source>
        <translation>Alle PINs zurücksetzen</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="48"/>
        <source>Disable access control</source>
        <translation>Zugriffskontrolle deaktivieren</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="51"/>
        <source>Enable access control</source>
        <translation>Zugriffskontrolle aktivieren</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="54"/>
        <source>Get reset all PINs request key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs abrufen</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_menu.cpp" line="56"/>
        <source>Set reset all PINs authorization key</source>
        <translation>Freigabeschlüssel zum Zurücksetzen aller PINs setzen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlRequestKey</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_request_key.cpp" line="16"/>
        <source>Get Reset All PINs Request Key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs abrufen</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_request_key.cpp" line="17"/>
        <source>Reset all PINs request key</source>
        <translation>Anforderungsschlüssel zum Zurücksetzen aller PINs</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_request_key.cpp" line="49"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_request_key.cpp" line="49"/>
        <source>Get request key failed</source>
        <translation>Abrufen des Anforderungsschlüssels fehlgeschlagen</translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlResetAllPins</name>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="14"/>
        <source>Reset all PINs</source>
        <translation>Alle PINs zurücksetzen</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="15"/>
        <source>Master PIN</source>
        <translation>Master-PIN</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="29"/>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="29"/>
        <source>Reset all PINs succeeded</source>
        <translation>Alle PINs erfolgreich zurückgesetzt</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="31"/>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
    <message>
        <location filename="../../src/accessctrl/access_ctrl_reset_all_pins.cpp" line="31"/>
        <source>Reset all PINs failed</source>
        <translation>Zurücksetzen aller PINs fehlgeschlagen</translation>
    </message>
</context>
</TS>
