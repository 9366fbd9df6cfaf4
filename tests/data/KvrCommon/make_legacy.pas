{ Writes the legacy chart documents (component streams) that the document tests read, with the
  component writer of an independent compiler's class library:
    fpc -FE/tmp make_legacy.pas && /tmp/make_legacy <output folder>
  The outputs are committed next to this source, so the tests need no Pascal compiler. }
program make_legacy;

{$mode objfpc}{$H+}

uses Classes, SysUtils;

var
  V: Integer;  { the document format version being written; governs the rows too }

type
  TTZRow = class(TComponent)
  public
    username, location, timezone, dstRule: string;
    startDay, endDay: TDateTime;
    procedure ReadData(Reader: TReader);
    procedure WriteData(Writer: TWriter);
    procedure DefineProperties(Filer: TFiler); override;
  end;

  TSettings = class(TComponent)
  public
    date: TDateTime;
    rows: TList;
    includeLegend, includeParticipants: Boolean;
    referenceRow, fontsize: Integer;
    constructor Create(AOwner: TComponent); override;
    procedure ReadData(Reader: TReader);
    procedure WriteData(Writer: TWriter);
    procedure DefineProperties(Filer: TFiler); override;
  end;

procedure TTZRow.ReadData(Reader: TReader);
begin
end;

procedure TTZRow.WriteData(Writer: TWriter);
begin
  Writer.WriteString(username);
  Writer.WriteString(location);
  Writer.WriteString(timezone);
  Writer.WriteDate(startDay);
  Writer.WriteDate(endDay);
  if V >= 5 then Writer.WriteString(dstRule);
end;

procedure TTZRow.DefineProperties(Filer: TFiler);
begin
  inherited;
  Filer.DefineProperty('TTZRow', @ReadData, @WriteData, True);
end;

constructor TSettings.Create(AOwner: TComponent);
begin
  inherited;
  rows := TList.Create;
end;

procedure TSettings.ReadData(Reader: TReader);
begin
end;

procedure TSettings.WriteData(Writer: TWriter);
var
  i: Integer;
begin
  Writer.WriteInteger(V);
  Writer.WriteDate(date);
  Writer.WriteListBegin;
  for i := 0 to rows.Count - 1 do Writer.WriteComponent(TTZRow(rows[i]));
  Writer.WriteListEnd;
  if V >= 2 then begin
    Writer.WriteBoolean(includeLegend);
    Writer.WriteBoolean(includeParticipants);
  end;
  if V >= 3 then Writer.WriteInteger(referenceRow);
  if V >= 4 then Writer.WriteInteger(fontsize);
end;

procedure TSettings.DefineProperties(Filer: TFiler);
begin
  inherited;
  Filer.DefineProperty('TSettings', @ReadData, @WriteData, True);
end;

function Row(const user, loc, tz, rule: string; startDay, endDay: TDateTime): TTZRow;
begin
  Result := TTZRow.Create(nil);
  Result.username := user;
  Result.location := loc;
  Result.timezone := tz;
  Result.dstRule := rule;
  Result.startDay := startDay;
  Result.endDay := endDay;
end;

procedure Save(const fileName: string; doc: TSettings);
var
  f: TFileStream;
begin
  f := TFileStream.Create(fileName, fmCreate);
  try
    f.WriteComponent(doc);
  finally
    f.Free;
  end;
end;

var
  doc: TSettings;
  folder: string;
begin
  folder := IncludeTrailingPathDelimiter(ParamStr(1));

  { Version 1: the date and the rows only; each row without its rule. }
  V := 1;
  doc := TSettings.Create(nil);
  doc.date := EncodeDate(2004, 3, 15);
  doc.rows.Add(Row('Me', 'Amsterdam', '(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna', '',
                   EncodeTime(9, 0, 0, 0), EncodeTime(17, 30, 0, 0)));
  doc.rows.Add(Row('Chris', 'Seattle?', '(GMT-08:00) Pacific Time (US & Canada); Tijuana', '',
                   EncodeTime(8, 0, 0, 0), EncodeTime(16, 0, 0, 0)));
  Save(folder + 'legacy_v1.kvr', doc);

  { Version 5: every value, a rule per row, a long location (a four-byte length) and UTF-8 text. }
  V := 5;
  doc := TSettings.Create(nil);
  doc.date := EncodeDate(2011, 11, 2) + EncodeTime(14, 45, 0, 0);
  doc.includeLegend := False;
  doc.includeParticipants := True;
  doc.referenceRow := 2;
  doc.fontsize := 12;
  doc.rows.Add(Row('Me', 'Rotterdam', '(GMT+01:00) Amsterdam, Berlin, Bern, Rome, Stockholm, Vienna',
                   'European Union', EncodeTime(8, 30, 0, 0), EncodeTime(17, 0, 0, 0)));
  doc.rows.Add(Row('Zoë Ångström', 'Sydney', '(GMT+10:00) Canberra, Melbourne, Sydney',
                   'Australia:New South Wales', EncodeTime(9, 0, 0, 0), EncodeTime(18, 15, 0, 0)));
  doc.rows.Add(Row('Pat', StringOfChar('x', 300), '(GMT-05:00) Eastern Time (US & Canada)',
                   'United States', EncodeTime(7, 0, 0, 0), EncodeTime(15, 0, 0, 0)));
  Save(folder + 'legacy_v5.kvr', doc);
end.
