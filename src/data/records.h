// The record buffers and file objects of every data file, named as the procedures
// name them: the buffer of a file is an object named by its prefix whose members
// are its fields (VEN.CODE, OR2.AMTDUE, PC_.BOLDON), with its keys as index
// constants (VEN.VEND_KEY); the file object is named by the file (VENDORS).
//
// Guarantees:
//  - Each buffer is the exact byte layout of records_defs.h; its views cover every
//    field, GROUP fields included (a GROUP reads and writes the bytes it overlays).
//  - Key constants are the indexes of the keys in the file's definition, for
//    RecordFile::get/set (VENDORS.get(VEN.VEND_KEY)).
//  - Buffers and files are program-wide objects (inline variables), initialised in
//    the order of this header, each buffer before its file; definitions are built
//    on first use, so no initialisation order between translation units matters.
//
// View types: STRING and GROUP are StringField; BYTE, SHORT, LONG and DECIMAL
// without decimals are IntField; DECIMAL with decimals is DecimalField. Day numbers
// are IntField whatever their storage (VEN.DATE is a REAL on disk).
//
// Two names differ from the file's own name because another program-wide name
// already takes it: the ADS file is ADS_FILE (its buffer is ADS, as in ADS.LINE1),
// and the PASS_ file is PASS_FILE (PASS_ is the logon function).
#pragma once
#include "data/records_defs.h"
#include "runtime/record.h"
#include "runtime/record_file.h"

// VEN: a vendor.
struct VendorsRecord : rt::Record {
  VendorsRecord() : rt::Record(&data::vendorsDef) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField NAME{*this, "NAME"};
  rt::StringField ADDRESS{*this, "ADDRESS"};
  rt::StringField CITY{*this, "CITY"};
  rt::StringField STATE{*this, "STATE"};
  rt::IntField ZIP{*this, "ZIP"};
  rt::StringField SNAME{*this, "SNAME"};
  rt::StringField SADDRESS{*this, "SADDRESS"};
  rt::StringField SCITY{*this, "SCITY"};
  rt::StringField SSTATE{*this, "SSTATE"};
  rt::IntField SZIP{*this, "SZIP"};
  rt::StringField CONTACT1{*this, "CONTACT1"};
  rt::StringField CONTACT2{*this, "CONTACT2"};
  rt::IntField PHONE1{*this, "PHONE1"};
  rt::IntField PHONE2{*this, "PHONE2"};
  rt::IntField PHONE3{*this, "PHONE3"};
  rt::IntField FAX{*this, "FAX"};
  rt::StringField LOCATION{*this, "LOCATION"};
  rt::StringField TYPECONT{*this, "TYPECONT"};
  rt::StringField TYPEMUS{*this, "TYPEMUS"};
  rt::IntField STARTDATE{*this, "STARTDATE"};
  rt::IntField BIRTHDATE{*this, "BIRTHDATE"};
  rt::DecimalField LIMIT{*this, "LIMIT"};
  rt::DecimalField DUE{*this, "DUE"};
  rt::IntField RETURNCHKS{*this, "RETURNCHKS"};
  rt::IntField DATE{*this, "DATE"};
  rt::StringField PCODE{*this, "PCODE"};
  rt::StringField NETCODE{*this, "NETCODE"};
  rt::StringField TAXCODE{*this, "TAXCODE"};
  rt::StringField SHIPMETHOD{*this, "SHIPMETHOD"};
  rt::StringField SUB{*this, "SUB"};
  rt::IntField YTD{*this, "YTD"};
  rt::StringField EXTRA1{*this, "EXTRA1"};
  rt::StringField EXTRA2{*this, "EXTRA2"};
  rt::StringField EXTRA3{*this, "EXTRA3"};
  rt::StringField EXTRA4{*this, "EXTRA4"};
  rt::StringField EXTRA5{*this, "EXTRA5"};
  rt::StringField EXTRA6{*this, "EXTRA6"};
  rt::IntField EXTRA7{*this, "EXTRA7"};

  static constexpr int VEND_KEY = 0;
  static constexpr int VNAME_KEY = 1;
  static constexpr int VENADD = 2;
};

// OR2: an invoice owed to a vendor.
struct OrderapRecord : rt::Record {
  OrderapRecord() : rt::Record(&data::orderapDef) {}
  rt::IntField ORDER{*this, "ORDER"};
  rt::IntField INVOICENUM{*this, "INVOICENUM"};
  rt::StringField COMPCODE{*this, "COMPCODE"};
  rt::StringField CUS_CODE{*this, "CUS_CODE"};
  rt::StringField SNAME{*this, "SNAME"};
  rt::StringField SADDRESS{*this, "SADDRESS"};
  rt::StringField SCITY{*this, "SCITY"};
  rt::StringField SSTATE{*this, "SSTATE"};
  rt::IntField SZIP{*this, "SZIP"};
  rt::StringField PERSON{*this, "PERSON"};
  rt::IntField DATE{*this, "DATE"};
  rt::DecimalField SHIPPING{*this, "SHIPPING"};
  rt::IntField WEIGHT{*this, "WEIGHT"};
  rt::IntField ONCES{*this, "ONCES"};
  rt::IntField BOXES{*this, "BOXES"};
  rt::DecimalField TAXES{*this, "TAXES"};
  rt::DecimalField OTHER{*this, "OTHER"};
  rt::DecimalField SUBTOTAL{*this, "SUBTOTAL"};
  rt::DecimalField SUBTOTAL2{*this, "SUBTOTAL2"};
  rt::DecimalField TOTAL{*this, "TOTAL"};
  rt::DecimalField CREDIT{*this, "CREDIT"};
  rt::DecimalField AMTPAID{*this, "AMTPAID"};
  rt::DecimalField AMTDUE{*this, "AMTDUE"};
  rt::IntField INVOICE_{*this, "INVOICE_"};
  rt::IntField ITEMCNT{*this, "ITEMCNT"};
  rt::StringField EXTRA1{*this, "EXTRA1"};
  rt::StringField EXTRA2{*this, "EXTRA2"};
  rt::StringField EXTRA3{*this, "EXTRA3"};
  rt::StringField EXTRA4{*this, "EXTRA4"};
  rt::IntField EXTRA5{*this, "EXTRA5"};

  static constexpr int ORDER_KEY = 0;
  static constexpr int CUST_KEY = 1;
  static constexpr int COMP = 2;
  static constexpr int INVOICE = 3;
  static constexpr int CUST_INV = 4;   // CUS_CODE, INVOICENUM
};

// IN2: a payment applied to an invoice.
struct PaymentpRecord : rt::Record {
  PaymentpRecord() : rt::Record(&data::paymentpDef) {}
  rt::StringField CUS_CODE{*this, "CUS_CODE"};
  rt::IntField RECIEPTNUM{*this, "RECIEPTNUM"};
  rt::IntField INVOICENUM{*this, "INVOICENUM"};
  rt::StringField COMPCODE{*this, "COMPCODE"};
  rt::IntField ORDER{*this, "ORDER"};
  rt::IntField DATE{*this, "DATE"};
  rt::DecimalField AMTDUE{*this, "AMTDUE"};
  rt::StringField CHKNUM{*this, "CHKNUM"};
  rt::StringField CHKDATE{*this, "CHKDATE"};
  rt::StringField METHOD{*this, "METHOD"};
  rt::StringField RETURNED{*this, "RETURNED"};

  static constexpr int PAY_KEY = 0;
  static constexpr int RECIEPT = 1;
  static constexpr int CHECK = 2;
  static constexpr int INVOICE = 3;
  static constexpr int CUST_INV = 4;   // CUS_CODE, INVOICENUM, RECIEPTNUM
};

// A payment placeholder: a receipt number stored for a payment whose form is
// open (or was, on a station that stopped), with no vendor and no invoice,
// which every saved payment has.
inline bool isPaymentPlaceholder(const PaymentpRecord& p) { return p.CUS_CODE.clip().empty() && p.ORDER == 0; }

// PRO: a product a vendor carries.
struct ProductsRecord : rt::Record {
  ProductsRecord() : rt::Record(&data::productsDef) {}
  rt::StringField ITEM{*this, "ITEM"};
  rt::StringField DESC{*this, "DESC"};
  rt::DecimalField PRICE{*this, "PRICE"};
  rt::DecimalField PRICE2{*this, "PRICE2"};
  rt::DecimalField PRICE3{*this, "PRICE3"};
  rt::DecimalField PRICE4{*this, "PRICE4"};
  rt::DecimalField PURCHASE{*this, "PURCHASE"};
  rt::StringField OWNER{*this, "OWNER"};
  rt::StringField DISTRIBUTOR{*this, "DISTRIBUTOR"};
  rt::StringField TAGNUMBER{*this, "TAGNUMBER"};
  rt::IntField QNTAV{*this, "QNTAV"};
  rt::IntField MINUMUM{*this, "MINUMUM"};
  rt::StringField TAXABLE{*this, "TAXABLE"};
  rt::IntField LASTORDER{*this, "LASTORDER"};
  rt::StringField LASTDATEORD{*this, "LASTDATEORD"};
  rt::StringField EXTRA1{*this, "EXTRA1"};
  rt::StringField EXTRA2{*this, "EXTRA2"};
  rt::StringField EXTRA3{*this, "EXTRA3"};
  rt::StringField EXTRA4{*this, "EXTRA4"};
  rt::IntField EXTRA5{*this, "EXTRA5"};

  static constexpr int ITEM_KEY = 0;
  static constexpr int VENCARY = 1;
  static constexpr int OWNERS = 2;
};

// TAX: a tax code.
struct TaxcodeRecord : rt::Record {
  TaxcodeRecord() : rt::Record(&data::taxcodeDef) {}
  rt::StringField TAXCODE{*this, "TAXCODE"};
  rt::StringField DESCRIP{*this, "DESCRIP"};
  rt::DecimalField PERCENT{*this, "PERCENT"};

  static constexpr int TAXKEY = 0;
};

// NET: a payment-terms code.
struct NetcodeRecord : rt::Record {
  NetcodeRecord() : rt::Record(&data::netcodeDef) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField TERMS{*this, "TERMS"};
  rt::IntField DAYS{*this, "DAYS"};
  rt::DecimalField DISCOUNT{*this, "DISCOUNT"};
  rt::StringField EXTRA1{*this, "EXTRA1"};
  rt::StringField EXTRA2{*this, "EXTRA2"};
  rt::StringField EXTRA3{*this, "EXTRA3"};
  rt::StringField EXTRA4{*this, "EXTRA4"};
  rt::IntField EXTRA5{*this, "EXTRA5"};

  static constexpr int TERMCODE = 0;
};

// SHI: a shipping code.
struct ShipRecord : rt::Record {
  ShipRecord() : rt::Record(&data::shipDef) {}
  rt::StringField CODE{*this, "CODE"};
  rt::StringField SHIPPER{*this, "SHIPPER"};

  static constexpr int SHIPCODE = 0;
};

// INF: a company of the package's user.
struct InfoRecord : rt::Record {
  InfoRecord() : rt::Record(&data::infoDef) {}
  rt::StringField TITLE{*this, "TITLE"};
  rt::StringField CODE{*this, "CODE"};
  rt::StringField NAME{*this, "NAME"};
  rt::StringField ADDRESS{*this, "ADDRESS"};
  rt::StringField ADDRESS2{*this, "ADDRESS2"};
  rt::StringField CITY{*this, "CITY"};
  rt::StringField STATE{*this, "STATE"};
  rt::IntField ZIP{*this, "ZIP"};
  rt::StringField PHONE{*this, "PHONE"};
  rt::IntField NUMBER1{*this, "NUMBER1"};
  rt::IntField NUMBER2{*this, "NUMBER2"};
  rt::IntField NUMBER3{*this, "NUMBER3"};

  static constexpr int CODEKEY = 0;
};

// ADS: the statement lines (record 1).
struct AdsRecord : rt::Record {
  AdsRecord() : rt::Record(&data::adsDef) {}
  rt::StringField LINE1{*this, "LINE1"};
  rt::StringField LINE2{*this, "LINE2"};
  rt::StringField LINE3{*this, "LINE3"};
  rt::StringField LINE4{*this, "LINE4"};
  rt::StringField LINE5{*this, "LINE5"};
};

// CON: the heading (record 1).
struct ControlRecord : rt::Record {
  ControlRecord() : rt::Record(&data::controlDef) {}
  rt::StringField HEADING{*this, "HEADING"};

  static constexpr int HEADINGKEY = 0;
};

// PC_: a printer and its control codes.
struct PrnCtlRecord : rt::Record {
  PrnCtlRecord() : rt::Record(&data::prnCtlDef) {}
  rt::StringField NAME{*this, "NAME"};
  rt::StringField PORT{*this, "PORT"};
  rt::StringField CPI{*this, "CPI"};
  rt::StringField CPI_10{*this, "CPI_10"};
  rt::StringField CPI_12{*this, "CPI_12"};
  rt::StringField CPI_15{*this, "CPI_15"};
  rt::StringField LPI{*this, "LPI"};
  rt::StringField LPI_6{*this, "LPI_6"};
  rt::StringField LPI_8{*this, "LPI_8"};
  rt::StringField BOLD{*this, "BOLD"};
  rt::StringField BOLDON{*this, "BOLDON"};
  rt::StringField BOLDOFF{*this, "BOLDOFF"};
  rt::StringField ITALICS{*this, "ITALICS"};
  rt::StringField ITALICSON{*this, "ITALICSON"};
  rt::StringField ITALICSOFF{*this, "ITALICSOFF"};
  rt::StringField UNDERLINE{*this, "UNDERLINE"};
  rt::StringField UNDERLINEON{*this, "UNDERLINEON"};
  rt::StringField UNDERLINEOFF{*this, "UNDERLINEOFF"};
  rt::StringField CUSTOM{*this, "CUSTOM"};
  rt::StringField CUSTOM1{*this, "CUSTOM1"};
  rt::StringField CUSTOM2{*this, "CUSTOM2"};
  rt::StringField CUSTOM3{*this, "CUSTOM3"};
  rt::StringField CUSTOM4{*this, "CUSTOM4"};
  rt::StringField CUSTOM5{*this, "CUSTOM5"};
  rt::StringField CUSTOM6{*this, "CUSTOM6"};
  rt::StringField CUSTOM7{*this, "CUSTOM7"};
  rt::StringField CUSTOM8{*this, "CUSTOM8"};

  static constexpr int NAMEKEY = 0;
};

// TF_: a tag of one user on one record.
struct TagFileRecord : rt::Record {
  TagFileRecord() : rt::Record(&data::tagFileDef) {}
  rt::IntField USR{*this, "USR"};
  rt::IntField TBL{*this, "TBL"};
  rt::IntField PTR{*this, "PTR"};
  rt::StringField VAL{*this, "VAL"};

  static constexpr int PTRKEY = 0;
  static constexpr int VALKEY = 1;
};

// U_: a user who may log on.
struct UserRecord : rt::Record {
  UserRecord() : rt::Record(&data::userDef) {}
  rt::IntField SEQNO{*this, "SEQNO"};
  rt::StringField LNAME{*this, "LNAME"};
  rt::StringField FNAME{*this, "FNAME"};
  rt::StringField PASSWORD{*this, "PASSWORD"};

  static constexpr int SEQNOKEY = 0;
  static constexpr int NAMEKEY = 1;
};

// A_: an access level granted to a user.
struct AccessRecord : rt::Record {
  AccessRecord() : rt::Record(&data::accessDef) {}
  rt::IntField U_SEQNO{*this, "U_SEQNO"};
  rt::IntField D_SEQNO{*this, "D_SEQNO"};

  static constexpr int U_D_KEY = 0;
  static constexpr int D_U_KEY = 1;
};

// P_: a pass-on key.
struct PassRecord : rt::Record {
  PassRecord() : rt::Record(&data::passDef) {}
  rt::IntField KEYNO{*this, "KEYNO"};
  rt::IntField USERNO{*this, "USERNO"};

  static constexpr int KEY = 0;
};

// The program-wide buffers and files.
inline VendorsRecord VEN;
inline rt::RecordFile VENDORS{&data::vendorsDef, VEN};
inline OrderapRecord OR2;
inline rt::RecordFile ORDERAP{&data::orderapDef, OR2};
inline PaymentpRecord IN2;
inline rt::RecordFile PAYMENTP{&data::paymentpDef, IN2};
inline ProductsRecord PRO;
inline rt::RecordFile PRODUCTS{&data::productsDef, PRO};
inline TaxcodeRecord TAX;
inline rt::RecordFile TAXCODE{&data::taxcodeDef, TAX};
inline NetcodeRecord NET;
inline rt::RecordFile NETCODE{&data::netcodeDef, NET};
inline ShipRecord SHI;
inline rt::RecordFile SHIP{&data::shipDef, SHI};
inline InfoRecord INF;
inline rt::RecordFile INFO{&data::infoDef, INF};
inline AdsRecord ADS;
inline rt::RecordFile ADS_FILE{&data::adsDef, ADS};
inline ControlRecord CON;
inline rt::RecordFile CONTROL{&data::controlDef, CON};
inline PrnCtlRecord PC_;
inline rt::RecordFile PrnCtl_{&data::prnCtlDef, PC_};
inline TagFileRecord TF_;
inline rt::RecordFile TagFile_{&data::tagFileDef, TF_};
inline UserRecord U_;
inline rt::RecordFile USER_{&data::userDef, U_};
inline AccessRecord A_;
inline rt::RecordFile ACCESS_{&data::accessDef, A_};
inline PassRecord P_;
inline rt::RecordFile PASS_FILE{&data::passDef, P_};
