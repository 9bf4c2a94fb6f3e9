<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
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
