// The "ADODB.Connection" and "ADODB.RecordSet" automation servers over
// database files, read-only. The connection string names the file after
// "DBQ="; the back end is chosen by the file's signature, never by its
// name: SQLite 3 files through sqlite3 (read-only, defensive, untrusted
// schema), Jet/ACE files (.mdb, .accdb) through mdbtools with its SQL
// dialect. Nothing is ever created or written. A query's rows are read in
// full when the record set opens, so RecordCount is known.

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <cstring>
#include <mutex>

#include <mdbsql.h>
#include <sqlite3.h>

#include "platform/automation/ADODB.h"
#include "platform/rtl/SysUtils.h"

// One limits object for the whole process, built on first use. TRowCounter reads MaxCells and
// MaxTextBytes from it after every row, so a change applies to rows counted after it.
TADOLimits& ADOReadLimits()
{
    static TADOLimits limits;
    return limits;
}

namespace {

// Every ADO object reports "ADODB" as its source, which TAutoDispatch::Invoke puts into the
// exception info of a failed call.
class TADOObject : public TAutoDispatch {
protected:
    String SourceName() const override { return u"ADODB"; }
};

[[noreturn]] void Raise(const String& message) { throw EOleError(message); }

// One record of a query's result. Texts are kept as the database gave
// them, UTF-8 one after another in one block per record, and become a
// Variant only when read: a record costs two blocks of memory, not one per
// value, and a value read once is decoded once.
struct TRecord {
    // A text value has Other = -1 and lies in Text at Offset for Length bytes. Any other value has
    // Offset and Length 0, and Other indexes Others.
    struct TValue {
        std::size_t Offset { 0 }, Length { 0 }; // of a text in Text
        // The ActualSize a field reports: the UTF-8 byte count of a text, 8 for an integer or
        // float, the byte count of a blob, and 0 for null.
        std::int32_t Size { 0 };                 // ActualSize
        std::int32_t Other { -1 };               // a value that is no text: its place in Others
    };
    std::string Text;
    std::vector<TValue> Values;
    std::vector<Variant> Others;

    // Room: the size of the record before, as records are much alike.
    TRecord(std::size_t fields, std::size_t room) : Values(fields) { Text.reserve(room); }
    // Appends the text to the record's block. For example, "ab" and then "xyz" give offsets 0 and
    // 2, lengths 2 and 3, and Text "abxyz".
    void SetText(std::size_t field, std::string_view text)
    {
        Values[field] = { Text.size(), text.size(), std::int32_t(text.size()), -1 };
        Text += text;
    }
    // The value is moved into Others and found again through its index, for example 0 for the
    // first value that is not a text.
    void SetOther(std::size_t field, Variant value, int size)
    {
        Values[field] = { 0, 0, size, std::int32_t(Others.size()) };
        Others.push_back(std::move(value));
    }
    // A text is decoded from UTF-8 on each call. A value that is not a text is returned as a copy
    // of the stored Variant.
    Variant Value(std::size_t field) const
    {
        const TValue& v = Values[field];
        if (v.Other >= 0)
            return Others[std::size_t(v.Other)];
        return Variant(Utf8ToString(std::string_view(Text).substr(v.Offset, v.Length)));
    }
};

// The result of one query: field names and the records.
struct TRows {
    std::vector<String> Names;
    std::vector<TRecord> Rows;
};

// Keeps running totals over the whole query. The first row that takes either total past its limit
// raises, and the rows already read are thrown away with the unfinished result.
class TRowCounter {
public:
    void Add(std::size_t fields, std::uint64_t textBytes)
    {
        FCells += fields;
        FBytes += textBytes;
        if (FCells > ADOReadLimits().MaxCells || FBytes > ADOReadLimits().MaxTextBytes)
            Raise(u"The query result is too large to read (more than " + IntToStr(Int64(ADOReadLimits().MaxCells))
                + u" values or " + IntToStr(Int64(ADOReadLimits().MaxTextBytes)) + u" bytes of text)");
    }

private:
    std::uint64_t FCells { 0 }, FBytes { 0 };
};

// ---- SQLite

TRows QuerySQLite(const std::string& path, const String& fileName, const String& sql)
{
    sqlite3* db = nullptr;
    // The file is opened read-only and without SQLite's own mutex on the connection. The
    // connection lives only for this call.
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    // The holder is made before rc is checked because a failed open can still hand back a handle
    // that must be closed. sqlite3_close_v2 on null does nothing.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> holder(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        Raise(u"Cannot open the database \"" + fileName + u"\": "
            + Utf8ToString(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
    // A file from elsewhere: its schema may not run functions with side
    // effects, and nothing may change the file by any road.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    // Waits up to 2000 ms for another process's lock before a step fails as busy.
    sqlite3_busy_timeout(db, 2000);
    const std::string text = StringToUtf8(sql);
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    // Only the first statement is compiled, and tail points just past it.
    if (sqlite3_prepare_v2(db, text.c_str(), int(text.size()), &stmt, &tail) != SQLITE_OK)
        Raise(Utf8ToString(sqlite3_errmsg(db)));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmtHolder(stmt, sqlite3_finalize);
    // A null statement with SQLITE_OK means the text was empty or held only blanks or comments.
    if (!stmt)
        Raise(u"The SQL text holds no statement");
    // After the first statement only blanks and semicolons may follow. "SELECT 1; " passes, but
    // "SELECT 1; SELECT 2" raises, and so does a trailing comment.
    for (const char* p = tail; p && *p; ++p)
        if (!std::strchr(" \t\r\n;", *p))
            Raise(u"The SQL text holds more than one statement");
    // sqlite3_stmt_readonly is false for any statement that could write, so those are refused
    // before any step.
    if (!sqlite3_stmt_readonly(stmt))
        Raise(u"Only queries that read the database are run");
    TRows out;
    const int n = sqlite3_column_count(stmt);
    for (int i = 0; i < n; ++i)
        out.Names.push_back(Utf8ToString(sqlite3_column_name(stmt, i)));
    TRowCounter counter;
    for (;;) {
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_DONE)
            break;
        if (step != SQLITE_ROW)
            Raise(Utf8ToString(sqlite3_errmsg(db)));
        // Room for the first record is 0. For each later record it is the previous record's text
        // size plus 64, so a row after one of 100 text bytes reserves 164.
        TRecord& row = out.Rows.emplace_back(std::size_t(n), out.Rows.empty() ? 0 : out.Rows.back().Text.size() + 64);
        std::uint64_t bytes = 0;
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            // Integers and floats are stored as Variants, not as text, each with ActualSize 8.
            case SQLITE_INTEGER: row.SetOther(std::size_t(i), Variant(static_cast<long long>(sqlite3_column_int64(stmt, i))), 8); break;
            case SQLITE_FLOAT: row.SetOther(std::size_t(i), Variant(sqlite3_column_double(stmt, i)), 8); break;
            case SQLITE_TEXT: {
                const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                const int len = sqlite3_column_bytes(stmt, i);
                // A null text pointer with a zero length is stored as an empty text.
                row.SetText(std::size_t(i), std::string_view(t ? t : "", std::size_t(len)));
                bytes += std::uint64_t(len);
                break;
            }
            case SQLITE_BLOB: {
                const auto* b = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, i));
                const int len = sqlite3_column_bytes(stmt, i);
                // The blob becomes a byte array indexed 0 to len-1, filled byte by byte. Its
                // length counts toward the text-byte limit.
                Variant a = VarArrayCreate({ 0, len - 1 }, varByte);
                for (int k = 0; k < len; ++k)
                    a.PutElement({ k }, Variant(int(b[k])));
                row.SetOther(std::size_t(i), std::move(a), len);
                bytes += std::uint64_t(len);
                break;
            }
            // Only SQL NULL reaches here, since the other four storage classes are handled above.
            // It becomes a Null Variant with size 0.
            default: row.SetOther(std::size_t(i), Variant::Null(), 0); break;
            }
        }
        counter.Add(std::size_t(n), bytes);
    }
    return out;
}

// ---- Jet / ACE through mdbtools

// mdbtools' SQL parser keeps global state.
std::mutex& MdbLock()
{
    // Every use of mdbtools, whether a check on open or a whole query, holds this lock. Jet
    // queries in the process therefore run one at a time.
    static std::mutex lock;
    return lock;
}

// Owns one mdbtools SQL context. Because the destructor frees it only when init succeeded, a Raise
// anywhere after init still frees it.
struct TMdbSession {
    MdbSQL* Sql { nullptr };
    ~TMdbSession()
    {
        if (Sql) {
            mdb_sql_reset(Sql);
            mdb_sql_exit(Sql);
        }
    }
};

// Every value comes back as text. Dates are written year-month-day with hours, minutes and
// seconds, and booleans as numbers, so results do not depend on the library's defaults.
void OpenMdb(TMdbSession& session, const std::string& path, const String& fileName)
{
    session.Sql = mdb_sql_init();
    if (!session.Sql)
        Raise(u"Out of memory");
    // The copy is for the C signature; mdbtools opens the file read-only.
    std::string name = path;
    // Fails when the open fails or when it leaves no database handle behind.
    if (!mdb_sql_open(session.Sql, name.data()) || !session.Sql->mdb)
        Raise(u"\"" + fileName + u"\" cannot be read as an Access database (the file is damaged or not a Jet/ACE database)");
    mdb_set_date_fmt(session.Sql->mdb, "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(session.Sql->mdb);
}

// A version byte of 0 means 2048-byte pages; any other value means 4096. With version 0, a size of
// 6144 passes, while 5000 (not whole pages) and 2048 (fewer than two pages) raise.
void CheckJetShape(const String& fileName, std::uint64_t size, int version)
{
    // The first page must be whole and the file whole pages, or the
    // library would read past the end of what is there.
    const std::uint64_t page = version == 0 ? 2048 : 4096;
    if (size < page * 2 || size % page != 0)
        Raise(u"\"" + fileName + u"\" is a damaged Access database: its size is not a whole number of pages");
}

TRows QueryJet(const std::string& path, const String& fileName, const String& sql)
{
    // The lock is held through the fetch loop as well, because fetching goes through the same
    // global parser state.
    std::lock_guard guard(MdbLock());
    TMdbSession session;
    OpenMdb(session, path, fileName);
    std::string text = StringToUtf8(sql);
    MdbSQL* s = session.Sql;
    // Fails when the run fails, when an error is flagged, or when no table results. The library's
    // own message is shown if there is one.
    if (!mdb_sql_run_query(s, text.c_str()) || mdb_sql_has_error(s) || !s->cur_table) {
        const String why = mdb_sql_has_error(s) ? Utf8ToString(mdb_sql_last_error(s)) : String(u"the query failed");
        Raise(u"SQL error: " + why);
    }
    TRows out;
    for (unsigned j = 0; j < s->num_columns; ++j) {
        auto* col = static_cast<MdbSQLColumn*>(g_ptr_array_index(s->columns, j));
        out.Names.push_back(Utf8ToString(col->name ? col->name : ""));
    }
    // Binding ties each column to a slot in bound_values. Each fetch then refills those slots with
    // the row's text.
    mdb_sql_bind_all(s);
    TRowCounter counter;
    while (mdb_sql_fetch_row(s, s->cur_table)) {
        TRecord& row = out.Rows.emplace_back(s->num_columns, out.Rows.empty() ? 0 : out.Rows.back().Text.size() + 64);
        std::uint64_t bytes = 0;
        for (unsigned j = 0; j < s->num_columns; ++j) {
            // A Jet value arrives as text. A null pointer is stored as an empty text, and
            // ActualSize is its byte length.
            const char* value = static_cast<const char*>(g_ptr_array_index(s->bound_values, j));
            const std::size_t len = value ? std::strlen(value) : 0;
            row.SetText(j, std::string_view(value ? value : "", len));
            bytes += len;
        }
        counter.Add(s->num_columns, bytes);
    }
    return out;
}

// ---- the database a connection names

enum class TBackEnd { SQLite, Jet };

// Holds no open handle. Each Query opens the file anew through its back end, runs the statement
// and closes the file again.
struct TDatabase {
    String FileName;
    std::string Path;
    TBackEnd Kind { TBackEnd::SQLite };

    TRows Query(const String& sql) const
    {
        return Kind == TBackEnd::SQLite ? QuerySQLite(Path, FileName, sql) : QueryJet(Path, FileName, sql);
    }
};

// Scans letters, digits, spaces and underscores from i, and is true only if at least one is found
// and '=' follows. " Uid=x" passes; "b.db" stops at '.' and fails.
bool IsKeyStart(const String& s, std::size_t i)
{
    // "Name=" after a separator: the start of the next attribute.
    std::size_t k = i;
    while (k < s.size() && ((s[k] >= u'a' && s[k] <= u'z') || (s[k] >= u'A' && s[k] <= u'Z') || (s[k] >= u'0' && s[k] <= u'9') || s[k] == u' ' || s[k] == u'_'))
        ++k;
    return k > i && k < s.size() && s[k] == u'=';
}

} // namespace

// Takes the first "DBQ=" (in any case) that starts an attribute: at the very start or after a ';',
// with only spaces between. "XDBQ=" is skipped. For "Driver=x;DBQ=a;b.db;Mode=1" the result is
// "a;b.db". Returns empty when no DBQ is found.
String ConnectionFileName(const String& connection)
{
    const String upper = AnsiUpperCase(connection);
    std::size_t at = String::npos;
    for (std::size_t i = upper.find(u"DBQ="); i != String::npos; i = upper.find(u"DBQ=", i + 1)) {
        std::size_t b = i;
        while (b > 0 && upper[b - 1] == u' ')
            --b;
        if (b == 0 || upper[b - 1] == u';') {
            at = i + 4;
            break;
        }
    }
    if (at == String::npos)
        return {};
    // A braced name runs to the next '}'. Without one it runs to the end. Semicolons inside the
    // braces are kept.
    if (at < connection.size() && connection[at] == u'{') {
        const std::size_t close = connection.find(u'}', at + 1);
        return connection.substr(at + 1, close == String::npos ? String::npos : close - at - 1);
    }
    // The name runs to a ";" that starts another attribute, so names that
    // hold a semicolon survive.
    for (std::size_t i = at; i < connection.size(); ++i)
        if (connection[i] == u';' && (i + 1 == connection.size() || IsKeyStart(connection, i + 1)))
            return connection.substr(at, i - at);
    // No separator follows, so the name is the rest of the string.
    return connection.substr(at);
}

namespace {

// Checks the file exists and is a regular file, reads up to 32 header bytes, and picks the back
// end from them. Anything else raises.
std::shared_ptr<TDatabase> OpenDatabase(const String& connection)
{
    const String fileName = ConnectionFileName(connection);
    if (fileName.empty())
        Raise(u"The connection string names no database file (DBQ=)");
    auto db = std::make_shared<TDatabase>();
    db->FileName = fileName;
    db->Path = StringToUtf8(fileName);
    struct stat st {};
    if (::stat(db->Path.c_str(), &st) != 0)
        Raise(u"The database file \"" + fileName + u"\" does not exist");
    if (!S_ISREG(st.st_mode))
        Raise(u"\"" + fileName + u"\" is not a database file");
    unsigned char head[32] = {};
    std::size_t n = 0;
    if (FILE* f = std::fopen(db->Path.c_str(), "rb")) {
        n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
    } else {
        Raise(u"Cannot open the database file \"" + fileName + u"\": " + Utf8ToString(std::strerror(errno)));
    }
    // The 16 bytes compared include the literal's closing zero byte.
    if (n >= 16 && std::memcmp(head, "SQLite format 3", 16) == 0) {
        db->Kind = TBackEnd::SQLite;
    } else if (n >= 20 && head[0] == 0 && head[1] == 1 && head[2] == 0 && head[3] == 0
        && (std::memcmp(head + 4, "Standard Jet DB", 16) == 0 || std::memcmp(head + 4, "Standard ACE DB", 16) == 0)) {
        db->Kind = TBackEnd::Jet;
        // mdbtools looks a relative name up along its own search path too.
        std::error_code ec;
        // If the absolute path cannot be formed, the name stays as given.
        const auto absolute = std::filesystem::absolute(db->Path, ec);
        if (!ec)
            db->Path = absolute.string();
        CheckJetShape(fileName, std::uint64_t(st.st_size), head[0x14]);
        // Reading the catalogue proves the file before any query.
        std::lock_guard guard(MdbLock());
        TMdbSession session;
        OpenMdb(session, db->Path, fileName);
    } else {
        Raise(u"\"" + fileName + u"\" is neither an SQLite 3 nor an Access (Jet/ACE) database");
    }
    return db;
}

// Open takes an explicit string or else the stored ConnectionString. On success the string is
// kept; a failed Open leaves both Database and the string as they were. State is 1 while a
// database is held.
class TADOConnection : public TADOObject {
public:
    std::shared_ptr<TDatabase> Database;

protected:
    // The ids must stay in step with the order of Names, because GetIDsOfNames gives each name its
    // index plus one.
    enum { idOpen = 1, idClose, idState, idConnectionString };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Open", u"Close", u"State", u"ConnectionString" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        switch (id) {
        case idOpen: {
            const String text = !args.empty() ? args[0].AsString() : FConnectionString;
            Database = OpenDatabase(text);
            FConnectionString = text;
            return {};
        }
        // Close drops the connection's database. A record set opened through it then raises
        // "closed" on its next Open.
        case idClose: Database.reset(); return {};
        case idState: return Variant(Database ? 1 : 0);
        case idConnectionString:
            if (value) {
                FConnectionString = value->AsString();
                return {};
            }
            return Variant(FConnectionString);
        }
        return {};
    }

private:
    String FConnectionString;
};

// What a record set has read and where it stands; its Fields collection
// and field objects follow the current record, as a caller holding them
// across MoveNext expects.
struct TCursor {
    std::shared_ptr<const TRows> Rows;
    std::size_t Row { 0 };

    // Every read of results goes through here, so each of them raises once the results are
    // dropped.
    const TRows& Open() const
    {
        if (!Rows)
            Raise(u"Operation is not allowed when the object is closed");
        return *Rows;
    }
};
using PCursor = std::shared_ptr<TCursor>;

// Holds only a field index. The current row is read on every call, so after MoveNext the same
// object yields the next record's value.
class TADOField : public TADOObject {
public:
    TADOField(PCursor cursor, std::size_t field) : FCursor(std::move(cursor)), FField(field) { }

protected:
    enum { idName = 1, idValue, idActualSize };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Name", u"Value", u"ActualSize" };
        return names;
    }
    DISPID DefaultMember() const override { return idValue; }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant* value) override
    {
        // Any property put, on any member, is refused.
        if (value)
            Raise(u"The record set is read-only");
        const TRows& rows = FCursor->Open();
        // Name needs no current record and works even at EOF.
        if (id == idName)
            return Variant(rows.Names[FField]);
        if (FCursor->Row >= rows.Rows.size())
            Raise(u"Either BOF or EOF is True, or the current record has been deleted");
        if (id == idValue)
            return rows.Rows[FCursor->Row].Value(FField);
        return Variant(int(rows.Rows[FCursor->Row].Values[FField].Size));
    }

private:
    PCursor FCursor;
    std::size_t FField;
};

// Item takes a name, matched without regard to case, or a 0-based index. With a name, the first
// match wins. Each call makes a new field object on the shared cursor.
class TADOFields : public TADOObject {
public:
    explicit TADOFields(PCursor cursor) : FCursor(std::move(cursor)) { }

protected:
    enum { idCount = 1, idItem };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Count", u"Item" };
        return names;
    }
    DISPID DefaultMember() const override { return idItem; }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant*) override
    {
        const TRows& rows = FCursor->Open();
        if (id == idCount)
            return Variant(int(rows.Names.size()));
        RequireArgs(args, 1);
        if (VarIsStr(args[0])) {
            for (std::size_t i = 0; i < rows.Names.size(); ++i)
                if (AnsiSameText(rows.Names[i], args[0].AsString()))
                    return MakeDispatch<TADOField>(FCursor, i);
            Raise(u"Item cannot be found in the collection: \"" + args[0].AsString() + u"\"");
        }
        // Anything that is not a string is read as an integer index.
        const int i = args[0].AsInteger();
        if (i < 0 || std::size_t(i) >= rows.Names.size())
            Raise(u"Item cannot be found in the collection: " + IntToStr(i));
        return MakeDispatch<TADOField>(FCursor, std::size_t(i));
    }

private:
    PCursor FCursor;
};

// Open(sql [, connection]) reads the whole result at once. The connection may be a connection
// object or a connection string.
class TADORecordSet : public TADOObject {
protected:
    enum { idActiveConnection = 1, idOpen, idClose, idFields, idRecordCount, idEof, idBof, idMoveNext, idMoveFirst,
        idState };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"ActiveConnection", u"Open", u"Close", u"Fields", u"RecordCount", u"Eof",
            u"Bof", u"MoveNext", u"MoveFirst", u"State" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        switch (id) {
        case idActiveConnection:
            if (value) {
                FConnection = *value;
                return {};
            }
            return FConnection;
        case idOpen: {
            RequireArgs(args, 1);
            // An empty second argument keeps the ActiveConnection already set.
            if (args.size() >= 2 && !args[1].IsEmpty())
                FConnection = args[1];
            // The query runs before the cursor is replaced. A failed Open therefore leaves the
            // earlier results and position in place.
            auto rows = std::make_shared<const TRows>(Database().Query(args[0].AsString()));
            // A new cursor: objects of an earlier query keep theirs.
            FCursor = std::make_shared<TCursor>();
            FCursor->Rows = std::move(rows);
            return {};
        }
        // This drops the rows of the shared cursor, so Fields and Field objects already handed out
        // raise "closed" afterwards. Row is not reset.
        case idClose: FCursor->Rows.reset(); return {};
        case idState: return Variant(FCursor->Rows ? 1 : 0);
        case idFields: FCursor->Open(); return MakeDispatch<TADOFields>(FCursor);
        case idRecordCount: return Variant(int(FCursor->Open().Rows.size()));
        // Eof is true once Row passes the last record, and at once for an empty result.
        case idEof: return Variant(FCursor->Row >= FCursor->Open().Rows.size());
        // Bof is true only for an empty result.
        case idBof: return Variant(FCursor->Row == 0 && FCursor->Open().Rows.empty());
        case idMoveNext:
            // From the last record, MoveNext moves to EOF. A further MoveNext raises.
            if (FCursor->Row >= FCursor->Open().Rows.size())
                Raise(u"Either BOF or EOF is True, or the current record has been deleted");
            ++FCursor->Row;
            return {};
        case idMoveFirst: FCursor->Open(); FCursor->Row = 0; return {};
        }
        return {};
    }

private:
    // A connection string opens a private database on each Open, and that replaces the one before
    // it.
    const TDatabase& Database() const
    {
        auto* connection = dynamic_cast<TADOConnection*>(VarToDispatch(FConnection));
        if (!connection) {
            // A connection string works as well as a connection object.
            if (VarIsStr(FConnection)) {
                FOwnDatabase = OpenDatabase(FConnection.AsString());
                return *FOwnDatabase;
            }
            Raise(u"The record set has no open connection");
        }
        // A connection object that is closed, or was never opened, gives no database.
        if (!connection->Database)
            Raise(u"Operation is not allowed when the object is closed");
        return *connection->Database;
    }

    Variant FConnection;
    // Mutable so that the const Database() can store the database it opened from a string.
    mutable std::shared_ptr<TDatabase> FOwnDatabase;
    // Starts without rows, so every read raises "closed" until Open succeeds.
    PCursor FCursor { std::make_shared<TCursor>() };
};

} // namespace

// Each call makes a new, independent object. ComObj's server table registers these two under the
// "adodb" ProgIDs.
TComPtr<IDispatch> ADOConnectionFactory() { return TComPtr<IDispatch>(new TADOConnection()); }
TComPtr<IDispatch> ADORecordSetFactory() { return TComPtr<IDispatch>(new TADORecordSet()); }
