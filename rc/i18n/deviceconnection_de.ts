<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>NDeviceConnection::CDeviceConnectionThread</name>
    <message>
        <location filename="../../src/deviceconnection/device_connection_thread.cpp" line="40"/>
        <source>auto detect</source>
        <translation>automatische Erkennung</translation>
    </message>
</context>
</TS>
