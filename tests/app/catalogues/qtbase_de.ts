<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CatalogueQtBase</name>
    <message>
        <source>Qt base</source>
        <translation>Qt-Basis</translation>
    </message>
</context>
</TS>
