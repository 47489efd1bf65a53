<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QLayoutManagerWidget</name>
    <message>
        <source>LayoutManager</source>
        <translation>布局管理</translation>
    </message>
    <message>
        <source>Surround</source>
        <translation>环绕</translation>
    </message>
    <message>
        <source>Tiles</source>
        <translation>平铺</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>masterScreen</source>
        <translation>主屏幕</translation>
    </message>
</context>
</TS>
