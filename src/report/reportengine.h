#pragma once
// Prepares a report from a template: fills every band from the current rows of its sources,
// stretches texts, breaks pages (a band that does not fit moves to the next page; one taller
// than a page, or one allowed to split, continues there) and, once the page count is known,
// fills the texts that name [PAGE#] and [TOTALPAGES].
//
// Memo expressions in square brackets: [Source."Field"], [PAGE#], [TOTALPAGES], [LINE#] (the
// row number of the innermost data band, from 1) and report variables by name.

#include "preparedreport.h"
#include "reportsource.h"
#include "reporttemplate.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace lineo::report {

// An object about to be filled: the callback may change its memo lines or give a picture.
struct FillObject
{
    const ReportObject &object;
    QStringList memo;
    Picture picture;
};

class ReportContext
{
public:
    void setVariable(const QString &name, const QString &value) { m_variables.insert(name, value); }
    QString variable(const QString &name) const { return m_variables.value(name); }
    bool hasVariable(const QString &name) const { return m_variables.contains(name); }
    void setSource(const QString &name, ReportSource *source) { m_sources.insert(name.toLower(), source); }
    ReportSource *source(const QString &name) const { return m_sources.value(name.toLower()); }
    // A source's field as text; empty when the source is unknown.
    QString text(const QString &source, const QString &field) const;
    int line() const { return m_lines.empty() ? 0 : m_lines.back(); }

private:
    friend class ReportEngine;
    QHash<QString, QString> m_variables;
    QHash<QString, ReportSource *> m_sources;
    std::vector<int> m_lines;
};

class ReportEngine
{
public:
    using EnterRect = std::function<void(FillObject &object)>;

    explicit ReportEngine(const ReportTemplate &report) : m_template(report) {}

    ReportContext &context() { return m_context; }
    void setSource(const QString &name, ReportSource *source) { m_context.setSource(name, source); }
    void setVariable(const QString &name, const QString &value) { m_context.setVariable(name, value); }
    void setOnEnterRect(EnterRect callback) { m_enterRect = std::move(callback); }

    // Throws ReportError for a template fault (an unknown source or variable), and whatever
    // the sources throw (SqlError).
    PreparedReport prepare();

    // The memo with its expressions replaced; [PAGE#] and [TOTALPAGES] are kept when
    // keepPageTokens is set.
    QString evaluate(const QString &memo, bool keepPageTokens) const;

private:
    struct Item;
    struct Filled;
    Filled fill(const Band &band);
    void fillObjects(const std::vector<ReportObject> &objects, double dx, double dy, Filled &out);
    void runGroups(const std::vector<ReportGroup> &groups, std::vector<Filled> *into);
    void runGroup(const ReportGroup &group, std::vector<Filled> *into);
    void emitBand(const Band &band, std::vector<Filled> *into);
    void place(Filled band);
    void startPage();
    void finishPage();
    double bodyBottom() const;
    void finishPageTokens();

    const ReportTemplate &m_template;
    ReportContext m_context;
    EnterRect m_enterRect;

    PreparedReport m_out;
    bool m_pageOpen = false;
    double m_cursor = 0;
    bool m_pageFresh = true;
};

} // namespace lineo::report
