// Dumps every table of a Jet file as JSON through the independent reader mdb-reader.
// Usage: node dump.mjs FILE [PASSWORD]
// Output: {"tables": {NAME: {"columns": [{"name", "type"}], "rows": [[value, ...], ...]}}}
// Values: null, true/false, numbers, strings, {"date": ISO-8601 UTC}, {"bytes": base64},
// {"bigint": decimal text}.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, password] = process.argv.slice(2);
const reader = new MDBReader(readFileSync(file), password ? { password } : undefined);

function encode(value) {
    if (value === null || value === undefined) return null;
    if (value instanceof Date) return { date: isNaN(value) ? "invalid" : value.toISOString() };
    if (Buffer.isBuffer(value)) return { bytes: value.toString("base64") };
    if (typeof value === "bigint") return { bigint: value.toString() };
    return value;
}

const out = { tables: {} };
for (const name of reader.getTableNames({ normalTables: true, systemTables: false, linkedTables: false })) {
    const table = reader.getTable(name);
    const columns = table.getColumns().map((c) => ({ name: c.name, type: c.type }));
    const rows = table.getData().map((row) => columns.map((c) => encode(row[c.name])));
    out.tables[name] = { columns, rows };
}
process.stdout.write(JSON.stringify(out));
