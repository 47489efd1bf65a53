<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>TavroUpdate</name>
    <message>
        <source>Update</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Now it's the latest version</source>
        <translation>当前已是最新版本</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>版本：</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Current Version:</source>
        <translation>当前版本：</translation>
    </message>
    <message>
        <source>Latest Version:</source>
        <translation>最新版本：</translation>
    </message>
    <message>
        <source>Upgrade to the latest version?</source>
        <translation>是否更新到最新版本？</translation>
    </message>
    <message>
        <source>Upgraged</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Download...</source>
        <translation>下载中。。。。。。</translation>
    </message>
    <message>
        <source>Download completed!</source>
        <translation>下载完成！</translation>
    </message>
    <message>
        <source>Install</source>
        <translation>安装</translation>
    </message>
    <message>
        <source>Download failed!Please try again</source>
        <translation>下载失败！请重试</translation>
    </message>
    <message>
        <source>Could not reach the update server, please try again later</source>
        <translation>无法连接更新服务器，请稍后再试</translation>
    </message>
</context>
</TS>
