<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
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
