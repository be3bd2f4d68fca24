#pragma once
// A dataset over the working copy of the person database: a whole table (with an optional
// sort and filter) or the rows of a Jet statement, with a current row, moves, typed reads,
// re-sorting, master-detail links, lookup fields and suspension of the bound views.
//
// Memory: a table keeps only the list of its rowids in the current order (none at all when
// the whole table is shown in stored order: row k is rowid k + 1) and fetches rows on demand
// through prepared statements, in packed blocks of 64 while walking and one by one while
// locating, keeping eight blocks; a table of a million persons costs 8 MB sorted, nothing
// unsorted. A statement's rows are materialised once, packed into byte arenas
// (DatasetRowStore) of SegmentRows rows each, about 130 bytes per search row; sorting keeps a
// permutation. Segments keep a growing result from copying what it has already read.
//
// Incremental fetch (statements, opt-in): open() reads only the first rows and returns; the
// statement and its working copy stay alive and the rest is stepped from the event loop in
// slices of about 12 ms, appended in the statement's order (rowsFetched), until fetchFinished.
// What needs the whole result (sortBy, last, locate past the rows read, moveTo past them,
// next at the last row read, a lookup built over this dataset) first reads the rest at once;
// close stops it. With a sort set, the rows are held back until all are read and then shown
// sorted, so that the order never changes under the views.
//
// Statement cache: the last statement prepared for open() is kept, with its translation, across
// close and the next open of the same text on the same working copy, and only rebound, so that a
// statement reopened once per row of another (a detail query) is translated and prepared once.
// It holds its working copy; it is dropped when the database moves to another copy (opened,
// closed, destroyed) while the dataset is closed, or at the first close or open after that.
//
// Text of a value (asText, textAt): dates dd.MM.yyyy (with " hh:mm:ss" when the time is not
// midnight), yes/no "True"/"False", numbers in C locale, null empty.

#include "datasetlinks.h"
#include "datasetrowstore.h"
#include "db/base/error.h"
#include "db/connection/lineodatabase.h"
#include "db/sql/sqliteutil.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace lineo {

class WorkingCopy;

class Dataset : public QObject
{
    Q_OBJECT
public:
    enum class FieldKind { Integer, Real, Text, Date, Bool, Bytes };

    struct Field
    {
        QString name;                  // as the table or the statement names it
        FieldKind kind = FieldKind::Text;
        bool lookup = false;           // a lookup field (addLookupField)
    };

    explicit Dataset(LineoDatabase *database = nullptr, QObject *parent = nullptr);
    ~Dataset() override;

    void setDatabase(LineoDatabase *database);
    LineoDatabase *database() const { return m_database; }

    // --- What the dataset shows -------------------------------------------------------
    // A whole table by name (any letter case). Closes the dataset.
    void setTable(const QString &table);
    QString table() const { return m_table; }
    // Filter of a table: a Jet expression over its columns, e.g. "ID>0".
    void setFilter(const QString &jetExpression);
    QString filter() const { return m_filter; }
    // Sort text: "[Column] ASC" or "[Column] DESC", several keys separated by commas
    // (the brackets and the direction may be left out). Used by the next open.
    void setSort(const QString &sortText);
    QString sort() const { return m_sortText; }
    // setTable + setSort + setFilter + open.
    void openTable(const QString &table, const QString &sortText = {}, const QString &filter = {});

    // A Jet statement. Closes the dataset and forgets the bound parameters.
    void setSql(const QString &jetSql);
    QString sql() const { return m_sql; }
    // Parameter names in order of first occurrence, and the number of occurrences.
    QStringList paramNames() const;
    int paramOccurrenceCount() const;
    // Binds every occurrence of :name (any letter case). Throws SqlError for an unknown name;
    // needs no open database.
    void setParam(const QString &name, const QVariant &value);
    // Binds one occurrence, counted from 1 in order of appearance.
    void setParam(int occurrence, const QVariant &value);
    void clearParams();

    bool isTable() const { return m_mode == Mode::Table; }

    // Runs the statement or reads the table and goes to the first row. Throws SqlError
    // with the engine's text; the dataset then stays closed.
    void open();
    void close();
    bool isOpen() const { return m_open; }

    // Statements: open() reads the first `firstRows` rows and the rest arrive from the event
    // loop; 0 (the default) reads them all in open().
    void setIncrementalFetch(int firstRows);
    int incrementalFetch() const { return m_incrementalRows; }
    bool isFetching() const { return m_fetchStmt != nullptr; }
    // Reads the remaining rows now. Throws SqlError when the engine fails; the rows read so
    // far stay and the fetch ends.
    void finishFetch();
    // The engine's message when the last fetch ended early; empty otherwise.
    QString fetchError() const { return m_fetchError; }

    // --- Fields ----------------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    const Field &field(int index) const { return m_fields.at(size_t(index)); }
    int fieldIndex(const QString &name) const;    // case-insensitive; -1 when absent
    QStringList fieldNames() const;

    // --- Position --------------------------------------------------------------------
    void first();
    void last();
    void next();
    void prior();
    bool moveTo(int recNo);                       // recNo from 1; false when out of range
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const;
    int recNo() const { return m_current + 1; }   // 0 when there is no current row
    // Goes to the first row (in the current order) whose column equals value; stays
    // put and returns false when there is none. Text compares as Jet does (any case).
    bool locate(const QString &column, const QVariant &value);

    // --- Reading the current row (no current row reads as null) -------------------------
    // Typed value: qint64, double, QString, QDate (QDateTime when the time is not
    // midnight), bool, QByteArray; a null QVariant for null.
    QVariant value(const QString &column) const;
    QString asText(const QString &column) const;      // empty when null
    qint64 asInteger(const QString &column) const;    // 0 when null; yes/no read -1/0
    double asDouble(const QString &column) const;
    bool asBool(const QString &column) const;         // false when null
    QDate asDate(const QString &column) const;        // null QDate when null
    QDateTime asDateTime(const QString &column) const;
    QByteArray asBytes(const QString &column) const;
    bool isNull(const QString &column) const;

    // Any row by position (0-based) and field index, without moving: for views.
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;

    // Re-sorts an open dataset and goes to the first row. Stable: rows with equal keys
    // keep the stored order (tables) or the statement's order.
    void sortBy(const QString &sortText);

    // --- Master and detail -----------------------------------------------------------
    // Shows only the rows whose detailColumn equals masterColumn of the master's current
    // row, and follows the master as it moves. An empty or closed master shows no rows.
    void setMaster(Dataset *master, const QString &masterColumn, const QString &detailColumn);
    // The same with the master value computed from the master's current row.
    using MasterValue = std::function<QVariant(const Dataset &master)>;
    void setMaster(Dataset *master, const MasterValue &masterValue, const QString &detailColumn);
    void clearMaster();
    Dataset *master() const { return m_master; }

    // --- Lookup fields ---------------------------------------------------------------
    // Adds a field `name` whose value is resultColumn of the first row of source whose
    // sourceKeyColumn equals this row's keyColumn (null when there is none or source is
    // closed). Survives close and open; the source may be opened later.
    void addLookupField(const QString &name, const QString &keyColumn, Dataset *source,
                        const QString &sourceKeyColumn, const QString &resultColumn);

    // --- The table's last change -------------------------------------------------------
    // DateUpdate of the Jet catalog for the table of this dataset. Throws SqlError when
    // the dataset is not a table or the database is closed.
    QDateTime tableLastChanged() const;

    // --- Suspending the bound views -------------------------------------------------------
    // Nestable. While disabled, no reset or row-change signal is sent and details do not
    // follow; the last enableControls sends resumed() and then what was held back.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    class ControlsGuard
    {
    public:
        explicit ControlsGuard(Dataset &dataset) : m_dataset(&dataset) { m_dataset->disableControls(); }
        ~ControlsGuard() { if (m_dataset) m_dataset->enableControls(); }
        ControlsGuard(const ControlsGuard &) = delete;
        ControlsGuard &operator=(const ControlsGuard &) = delete;

    private:
        QPointer<Dataset> m_dataset;
    };

    // --- Conversions shared with the views ----------------------------------------------
    static QVariant dateFromJet(double jetDays);      // QDate or QDateTime; null when invalid
    static double jetFromDate(const QDate &date);
    static double jetFromDateTime(const QDateTime &dateTime);
    static QString displayText(const QVariant &typed, FieldKind kind); // dd.MM.yyyy, numbers ...

signals:
    void reset();               // they changed: opened, closed, re-sorted, master moved
    void currentRowChanged();   // after the current row changed (also after open)
    void suspended();           // first disableControls
    void resumed();             // last enableControls
    // Incremental fetch: rows [from, from + count) were appended (not while the controls are
    // disabled: the views reset on resumed), then, once, the end of the result.
    void rowsFetched(int from, int count);
    void fetchFailed(const QString &message);  // before fetchFinished, when the engine failed
    void fetchFinished();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    enum class Mode { None, Table, Statement };
    struct SortKey { int field = -1; bool descending = false; };
    struct Lookup
    {
        QString name;
        QString keyColumn;
        QPointer<Dataset> source;
        QString sourceKeyColumn;
        QString resultColumn;
        int keyField = -1;                              // resolved at open
        mutable bool built = false;
        mutable FieldKind kind = FieldKind::Text;
        mutable storage::LookupTable values;
    };
    using Stmt = sqlite::Statement;

    void requireDatabase() const;
    void openTableRows();
    void openStatementRows();
    void selectTableRows();           // rowid list for the current filter, master, sort
    void selectStatementRows();       // visible rows for the current master, sort
    void applyOpenState();            // position on the first row and notify
    std::vector<SortKey> parseSort(const QString &sortText) const;
    QByteArray tableOrderBy() const;
    bool masterValue(QVariant *value) const;
    void onMasterChanged();
    void onLookupSourceReset();
    void connectMaster();
    void resolveDetailField();
    void resolveLookups();
    void buildLookup(const Lookup &lookup) const;
    void notifyReset();
    void notifyRowChanged();
    void setCurrent(int row, bool bof, bool eof);
    void releaseRows();
    void stopFetch();
    void watchDatabase();
    void dropStatementCache();
    void dropStaleStatement();          // the cached statement, when its copy is not the database's
    sqlite3_stmt *cachedStatement(const std::vector<QVariant> &values);
    // Steps the open statement for at most budgetMs (negative: to the end) or maxRows rows;
    // true when the statement is done. Throws SqlError.
    bool stepStatement(qint64 budgetMs, size_t maxRows);
    void inferKinds(size_t fromRow);
    void publishRows(size_t fromRow);   // appends store rows from fromRow to the visible rows
    void completeFetch();               // after the last row: held rows shown, signals sent

    int requireField(const QString &column) const;
    QVariant rawAt(int row, int field) const;        // storage value (null/qint64/double/QString/QByteArray)
    QVariant rawCurrent(const QString &column, int *field) const;
    const DatasetRowStore &tableBlock(int row, int *storeRow) const;
    void invalidateBlocks() const;
    qint64 rowidAt(int row) const;
    static QVariant typed(const QVariant &raw, FieldKind kind);
    std::vector<QVariant> paramValues() const;   // of m_occurrences, in order

    QPointer<LineoDatabase> m_database;
    std::shared_ptr<WorkingCopy> m_copy;   // kept while open, so a re-open of the database does not disturb us

    Mode m_mode = Mode::None;
    QString m_table;                        // canonical name once open
    QString m_filter;
    QString m_sortText;
    QString m_sql;

    // Parameters: the most recent binding of an occurrence wins.
    struct Binding { quint64 serial = 0; QVariant value; };
    std::map<QString, Binding> m_namedParams;   // by identifierKey
    std::map<int, Binding> m_positionParams;    // by occurrence from 1
    quint64 m_bindSerial = 0;
    mutable std::vector<QString> m_occurrences; // of the current statement
    mutable std::vector<QString> m_occurrenceKeys; // identifierKey of each
    mutable bool m_occurrencesKnown = false;

    bool m_open = false;
    std::vector<Field> m_fields;
    QHash<QString, int> m_fieldIndex;      // identifierKey -> first field of that name
    mutable QHash<QString, int> m_spellings; // names as callers spell them -> field (or -1)
    int m_columnCount = 0;                  // fields before the lookup fields
    std::vector<SortKey> m_sort;

    // Table rows
    QByteArray m_tableSql;                  // quoted table name
    QByteArray m_filterSql;                 // "rowid IN (...)" or empty
    Stmt m_fetchRange;                      // rows of a rowid range, for the whole table in stored order
    Stmt m_fetchSet;                        // rows of up to BlockRows listed rowids
    Stmt m_locate;                          // first rowid with a column value, in the current order
    int m_locateField = -1;
    bool m_identityRows = false;            // row k is rowid k + 1 (whole table in stored order)
    qint64 m_identityCount = 0;
    std::vector<qint64> m_rowids;
    mutable std::vector<qint32> m_rowPosition; // rowid -> row, built by the first locate

    // Statement rows: row r is row r % SegmentRows of segment r / SegmentRows. A segment of a
    // search result is about 4 MB, so that appending never moves more than that at once.
    static constexpr size_t SegmentRows = 32768;
    std::vector<DatasetRowStore> m_segments;
    size_t m_storedRows = 0;
    QVariant storedCell(size_t row, int column) const
    {
        return m_segments[row / SegmentRows].cell(row % SegmentRows, column);
    }
    void appendStored(sqlite3_stmt *statement);
    void clearStored();
    std::vector<uint8_t> m_kindState;       // per column: 0 undecided, 1 integers so far, 2 decided
    int m_incrementalRows = 0;
    sqlite3_stmt *m_fetchStmt = nullptr;    // the statement still being stepped (m_cache owns it)
    int m_fetchTimer = 0;
    qint64 m_fetchSpentMs = 0;              // engine time so far, for the query time-out
    QString m_fetchError;
    std::vector<quint32> m_order;           // visible stored rows in the current order

    // Table rows are fetched in blocks of consecutive positions and kept packed; a few
    // blocks stay cached, replaced in turn. A row next to a cached block starts a block of
    // BlockRows (walking); any other row is fetched alone (locating).
    static constexpr int BlockRows = 64;
    static constexpr int BlockCount = 8;
    struct Block
    {
        int first = -1;                     // position of its first row; -1 when empty
        int count = 0;
        DatasetRowStore rows;
        std::vector<qint32> slot;           // position - first -> row of `rows` (-1: gone)
    };
    mutable std::array<Block, BlockCount> m_blocks;
    mutable int m_nextBlock = 0;

    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;

    // Master-detail
    QPointer<Dataset> m_master;
    MasterValue m_masterValue;
    QString m_detailColumn;
    int m_detailField = -1;
    QVariant m_masterKey;                   // value the detail was last selected with
    bool m_masterKeyValid = false;
    std::vector<QMetaObject::Connection> m_masterConnections;

    std::vector<Lookup> m_lookups;

    // The last statement prepared by openStatementRows. `copy` is declared before `statement`
    // so that the statement is finalized before the copy's connection can close.
    struct StatementCache
    {
        std::shared_ptr<WorkingCopy> copy;
        QString jetSql;
        std::vector<std::pair<int, QVariant>> probed;  // values the translation looked at
        std::vector<Field> fields;
        std::vector<bool> declared;                    // field kind from the declared type
        Stmt statement;
    };
    StatementCache m_cache;
    std::vector<QMetaObject::Connection> m_databaseConnections;
    std::vector<QString> m_indexedNames;    // field names m_fieldIndex and m_spellings were built for
    // The rowid query of a table, kept while open for the master moves that run it again.
    QByteArray m_selectSql;
    Stmt m_selectStmt;

    int m_disableCount = 0;
    bool m_pendingReset = false;
    bool m_pendingRowChange = false;
};

} // namespace lineo
