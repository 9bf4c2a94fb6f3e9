<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>CAboutDialog</name>
    <message>
        <source>About Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) 2026 QUILMORAN Engine Controls GmbH, Germany</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: n/a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revision: n/a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Contact</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Website</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E-Mail</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAccessCtrlDialog</name>
    <message>
        <source>Access Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PIN level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Current PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>New PIN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAccessCtrlInfo</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CAccessCtrlKeyDialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>n/a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CPexoMainWindow</name>
    <message>
        <source>Quilmoran Flash Tool </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUILMORAN File Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>n/a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Hardware Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checksum</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash Start Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUILMORAN File Information - Extended View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Binary Start Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Offset to next Header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection - Extended Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset Delay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ms</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update Request Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set to Defaults</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSelectLanguageDialog</name>
    <message>
        <source>Select Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>German</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>English</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>CSupportedDevicesDialog</name>
    <message>
        <source>Supported Devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ChangeAccessLevelDialog</name>
    <message>
        <source>Change Access Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Advanced Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Factory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Development</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Password:</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlAuthKey</name>
    <message>
        <source>Set Reset All PINs Authorization Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs authorization key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlBase</name>
    <message>
        <source>No Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pin level change failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlChangePin</name>
    <message>
        <source>Change PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change PIN succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change PIN failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlDisableAccessCtrl</name>
    <message>
        <source>Disable Access Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access control disable succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access control disable failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlEnableAccessCtrl</name>
    <message>
        <source>Enable Access Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access control enable succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access control enable failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlLogin</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Login failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlLogout</name>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlMenu</name>
    <message>
        <source>Login</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disable access control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enable access control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get reset all PINs request key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Set reset all PINs authorization key</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlPinLevel</name>
    <message>
        <source>Invalid</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Access</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read Only</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Operator</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Service</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Access</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlRequestKey</name>
    <message>
        <source>Get Reset All PINs Request Key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs request key</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get request key failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NAccessCtrl::CAccessCtrlResetAllPins</name>
    <message>
        <source>Reset all PINs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Master PIN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Success</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs succeeded</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset all PINs failed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NDeviceConnection::CDeviceConnectionThread</name>
    <message>
        <source>auto detect</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NDownloadHandler::CDownloadHandlerIf</name>
    <message>
        <source>Request</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please, click OK when all possibly active IGXT connections have been released and the %1 has been stopped (it&apos;s power supply has been switched off)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No access rules are known for %1: it cannot be switched to its bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error sending command %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probably, device is in wrong state. Put device to manual and try again!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wait...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnecting device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open port for bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trying to open port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No available port found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Resetting %1 in %2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to bootloader of %1 in %2 seconds</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to bootloader of %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please, restart the %1 now, or press &quot;Cancel&quot;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading device information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 compatible devices.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select device for installation.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error selecting device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not allocate enough memory</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparing download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open flash file for reading</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flashing device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Timeout</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not flash device, because a timeout occured after %1% completion</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not flash device, because an error occured</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device has been successfully flashed. Please, check all configuration data.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reading transfer information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong device!
File is %1
Connected to %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Wrong hardware version!
File has %1.%2.%3.%4
Connected to %5.%6.%7.%8</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has been selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected file is not a bootloader! Currently installed QUILMORAN Bootloader Updater accepts bootloader files, only!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to install bootloader version %1.%2.%3.%4?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected software unknown! Neither bootloader or QUILMORAN Bootloader Updater!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Format of the selected file unknown!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Selected file is a bootloader! For a bootloader update, install QUILMORAN Bootloader Updater, first!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to install QUILMORAN %5 version %1.%2.%3.%4?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to install QUILMORAN %5 version %1.%2.%3.%4, again?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to update QUILMORAN %9 from version %1.%2.%3.%4 to %5.%6.%7.%8?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to downgrade QUILMORAN %9 from version %1.%2.%3.%4 to %5.%6.%7.%8?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Do you really want to replace QUILMORAN %9 version %1.%2.%3.%4 by QUILMORAN %10 version %5.%6.%7.%8?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please, click OK if only one ZOV device is connected via USB and you are ready to restart it (it&apos;s power supply has been switched off and on)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activating Download session failed! Probably, device is in wrong state.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Bootloader supports unknown upgrader type!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Probably, PEXO version is too old!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erasing flash...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erasing flash failed! Device returns error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloading firmware...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preparation of download failed! Invalid address.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error during reading file occured! Error: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error occured during downloading of the firmware.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset device...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware flashed but USB reset failed! Manual start is necessary!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnect to device...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error occured during reconnect to bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Boot Loader corrupted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware corrupted.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Other error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unknow error: </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware check failed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status Code: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DFU device in runtime mode found! Probably, device is in wrong state.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activating DFU mode for the device failed!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No DFU device in DFU mode found! Probably, device is in wrong state.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NHelp::CHelpViewer</name>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No help available. The help collection file &quot;%1&quot; is missing.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error %1 while running the help viewer (assistant).</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NIgxt::CDeviceID</name>
    <message>
        <source>unknown</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3+ 3x1.06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3+ 3x1.12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3+ 3xx.xx IGX3+ UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3 3x1.06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3 3x1.12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX3 3xx.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.16 Ventria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.12 Ventria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x1.08 Ventria</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4xx.xx Ventria UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x1.08</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.16 ZS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.16 HE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x2.12 HE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4x1.08 HE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4 4xx.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4+ 4x2.16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4+ 4x2.16 ZS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX4+ 4xx.xx IGX4+ UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x1.08 SE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5-SE 5xx.xx IGX5-SE UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x2.20 KESTA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5xx.xx KESTA UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x2.24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x2.20</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x2.16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5x2.16 ZS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5 5xx.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5+ 5x2.24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX5+ 5xx.xx IGX5+ UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6 6x2.24 KESTA</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6 6xx.xx KESTA UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6 6x2.24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6 6xx.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6 6x2.24 MS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX6-MS 6xx.xx IGX6-MS UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX8 852.24</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX8 852.16</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX8 851.12</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX8 85x.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX1 1x1.04</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX1 1x1.06</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX1 1x1.08</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX1 1xx.xx UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trelin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trelin UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trelin3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Trelin3 UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotavo300</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rotavo UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noxel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Noxa UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SKARN-DC ESP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SKARN-DC ESP UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SKARN-DC COP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SKARN-DC COP UNDETERMINED</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CAboutDialog</name>
    <message>
        <source>Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Revision: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUILMORAN Engine Controls GmbH

Musterstrasse 12
12345 Beispielstadt

Germany</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;a href=&quot;https://www.quilmoran.example&quot;&gt;www.quilmoran.example&lt;/a&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>support@quilmoran.example</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CAccessLevel</name>
    <message>
        <source>READ ONLY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CUSTOMER</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SERVICE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADV. SERVICE</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CChangeAccessLevelDialog</name>
    <message>
        <source>Incorrect Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You didn&apos;t enter the correct password for the chosen access level. Thus the access level remains unchanged.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CGlobal</name>
    <message>
        <source>Debug Build %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Quilmoran Flash Tool install path &quot;%1&quot; does not exist or is not readable. Please reinstall the application.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CPexoMainWindow</name>
    <message>
        <source>&amp;Open...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open flash file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Write Header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Write header to flash file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Change Access Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change access level to flash device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Quit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Extended file information view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check to show extended QUILMORAN file information; uncheck to display only short view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Extended connection settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Check to show extended connection settings; uncheck to display only short view.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Reload file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reload file information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>F5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Flash device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash device with selected file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Search devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Search devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the language used by Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show help for Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show information about Quilmoran Flash Tool</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status Code: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash file not valid!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notice</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the configuration, before you start the firmware update or downgrade!

Do you really want to proceed?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open port.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not exchange header information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not exchange transfer information.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No port available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No result due to missing flash file info and empty port list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No result due to empty port list.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device list not ready, yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result not ready, yet.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The following devices with errors were found:
</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not responding devices</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No powered QUILMORAN device found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powered QUILMORAN device found:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Powered QUILMORAN devices found:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2 [HW %7.%8.%9.%10] update requested by bootloader %3.%4.%5.%6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] update requested by bootloader updater %3.%4.%5.%6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] manufacturing %3.%4.%5.%6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2  [HW %7.%8.%9.%10] firmware %3.%4.%5.%6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&lt;div align=left&gt;&lt;font color=&apos;%1&apos;&gt;%2&lt;/font&gt;&lt;/align&gt;</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No result due to missing flash file info.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Compatible %1 found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 is getting flashed.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected to %1 bootloader.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected to %1 bootloader updater.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IGX8 is not supported by Quilmoran Flash Tool.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Firmware update/downgrade is possible by SD card, only!</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No powered %1 found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No compatible %1 found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Nevertheless, it could be possible to flash a device.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Just press the &quot;Flash&quot; button and follow the instructions given by the pop-up windows.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select flash file</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>QUILMORAN Firmware File (*.fwf);;QUILMORAN Bootloader File (*.blf)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>n/a</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>WRONG</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UNKNOWN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No further header</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Next header at: 0x%1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BROKEN</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File is not a valid QUILMORAN file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash start address is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size and flash start address are not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Checksum is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size and checksum are not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash start address and checksum are not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File size, flash start address and checksum are not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flash file name is not valid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No flash file selected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 not found.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>You don&apos;t have the required access level to flash this file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not open file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not read %1.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown header result.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not write the header to %1.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CSelectLanguageDialog</name>
    <message>
        <source>Information</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The selected language will be used when the program is started the next time.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>NPexo::CSupportedDevicesDialog</name>
    <message>
        <source>Quilmoran Flash Tool Version %1 Revision %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ignition Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stepper Motor Driver</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed Governor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Emission Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SKARN Throttle Body</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QApplication</name>
    <message>
        <source>Executable &apos;%1&apos; requires Qt %2, found Qt %3.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Incompatible Qt Library Error</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>QCoreApplication</name>
    <message>
        <source>not available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1:%2:%3.%4</source>
        <comment>time format hours, minutes, seconds (hours are formatted using the locale&apos;s group separator, i.e. 12.345.678 or 12,345,678)</comment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>BTDC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ADV</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ATDC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>RET</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error</source>
        <comment>invalid temperature in formatTemperature (i.e. sensor failure)</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
