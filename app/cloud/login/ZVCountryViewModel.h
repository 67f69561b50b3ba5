#pragma once
// One country of the login sheet's country list: a row of the table
// "ZVCountryViewModel" in the shipped database "country.db", read through the
// record mapper. The English name is also the key of the name's text in the
// string tables; the dialling prefix is shown and sent as it stands ("+86").

#include "ZVBaseModel/ZVBaseModel.h"

#include <memory>

class ZVCountryViewModel : public ZVBaseModel
{
    Q_OBJECT
    Q_PROPERTY(QString country_name_en MEMBER m_countryNameEn)
    Q_PROPERTY(QString country_name_cn MEMBER m_countryNameCn)
    Q_PROPERTY(QString country_name_ab MEMBER m_countryNameAb)
    Q_PROPERTY(QString country_name_ab_short MEMBER m_countryNameAbShort)
    Q_PROPERTY(QString country_state_code MEMBER m_countryStateCode)

public:
    Q_INVOKABLE explicit ZVCountryViewModel(QObject *parent = nullptr) : ZVBaseModel(parent) {}

    QString country_name_en() const { return m_countryNameEn; }
    void setCountry_name_en(const QString &value) { m_countryNameEn = value; }
    QString country_name_cn() const { return m_countryNameCn; }
    void setCountry_name_cn(const QString &value) { m_countryNameCn = value; }
    QString country_name_ab() const { return m_countryNameAb; }
    void setCountry_name_ab(const QString &value) { m_countryNameAb = value; }
    QString country_name_ab_short() const { return m_countryNameAbShort; }
    void setCountry_name_ab_short(const QString &value) { m_countryNameAbShort = value; }
    QString country_state_code() const { return m_countryStateCode; }
    void setCountry_state_code(const QString &value) { m_countryStateCode = value; }

    // The file the list is read from: "country.db" of the resources, unless a
    // test named another.
    static QString databasePath();
    static void setDatabasePathOverride(const QString &path); // empty: the resource again
    // Every row of the table in table order, the database opened read-only;
    // empty (with an error line) when the file or table cannot be read.
    static QList<std::shared_ptr<ZVCountryViewModel>> readAll(const QString &path);

private:
    QString m_countryNameEn;
    QString m_countryNameCn;
    QString m_countryNameAb;
    QString m_countryNameAbShort;
    QString m_countryStateCode;
};

using ZVCountryViewModelPtr = std::shared_ptr<ZVCountryViewModel>;
