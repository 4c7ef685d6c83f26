<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CatalogueQt</name>
    <message>
        <source>Qt</source>
        <translation>Qt auf Deutsch</translation>
    </message>
</context>
</TS>
