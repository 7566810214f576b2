-- Template PRZY: the default example portfolios.
-- Instruments are the sample data server's PLN funds with four-digit numbers (group Fundusze),
-- named and categorised as its index names them; it quotes them from 2000 on.
-- Days are day numbers (days since 1899-12-30) written as text.

-- The example instruments, used here and by przyklady_aplikacji.sql (favourites, chart series).
CREATE TEMP TABLE walory (k INTEGER PRIMARY KEY, nr TEXT NOT NULL, nazwa TEXT NOT NULL, kategoria TEXT NOT NULL);
INSERT INTO temp.walory (k, nr, nazwa, kategoria) VALUES
  (1, '1001', 'Bursztyn TFI Akcji Polskich',               'Akcyjne'),
  (2, '1002', 'Jodła Inwestycje Obligacji Skarbowych',      'Dłużne'),
  (3, '1003', 'Sokół Kapitał Stabilnego Wzrostu',           'Mieszane'),
  (4, '1004', 'Żuraw TFI Pieniężny',                        'Pieniężne'),
  (5, '1005', 'Łęgi Asset Zrównoważony',                    'Mieszane'),
  (6, '1006', 'Wrzos Inwestycje Małych i Średnich Spółek',  'Akcyjne'),
  (7, '1007', 'Bursztyn TFI Dłużny Krótkoterminowy 2',      'Dłużne');

-- Notes on the charts: 6 here.
CREATE TEMP TABLE liczba_notatek (n INTEGER NOT NULL);
INSERT INTO temp.liczba_notatek VALUES (6);

-- Portfolio 1 is valued and alerted by the tray program; its last alert was on day 40970.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R3, R4, R5, R7, R10, R15) VALUES
  (1, 'Przykładowy', '-1', '1', '1', '1', '0', '10', '40970', '0');
-- Portfolio 2 holds only what its standing order buys.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R15) VALUES
  (2, 'Zlecenie stałe', '-1', '0');

-- Operations of portfolio 1, all in PLN, commission and tax 0. Operacja "0" buys, "1" sells.
-- Amounts use both decimal separators, as the main application writes them.
INSERT INTO API_PORTFEL (NRId, Portfel, Walor, WalorID, Szt, Kwota, Data, Podatek, Prowizja, Operacja, WALUTA, WartJ, DOKL) VALUES
  (1, '1', 'Bursztyn TFI Akcji Polskich',          '1001', '1353.3835', '10000',   '36965', '0', '0', '0', 'PLN', '7.3890', 'Akcyjne'),
  (2, '1', 'Jodła Inwestycje Obligacji Skarbowych', '1002', '412.5413',  '5000,00', '37536', '0', '0', '0', 'PLN', '12,12',  'Dłużne'),
  (3, '1', 'Bursztyn TFI Akcji Polskich',          '1001', '500',       '6215.00', '38972', '0', '0', '1', 'PLN', '12.43',  'Akcyjne'),
  (4, '1', 'Jodła Inwestycje Obligacji Skarbowych', '1002', '150.2404',  '2500',    '39736', '0', '0', '0', 'PLN', '16.64',  'Dłużne');

-- The standing order of portfolio 2: 200 PLN every quarter from 2001-06-01 until 2020-12-31,
-- shared 20/30/50 percent over three funds.
INSERT INTO API_ZLEC_STALE (NRId, Nazwa, NrPort, Start, Stop, Freq, PopUp, Jed, Wart) VALUES
  (1, 'Zlecenie stałe', '2', '37043', '44196', '1', '0', 'PLN', '200');
INSERT INTO API_ZLEC_STALE_DETAL (NRId, Nazwa, Parent, ID, Udzial, Prow) VALUES
  (1, 'Sokół Kapitał Stabilnego Wzrostu', '1', '1003', '20', '0,00'),
  (2, 'Żuraw TFI Pieniężny',              '1', '1004', '30', '0,00'),
  (3, 'Łęgi Asset Zrównoważony',          '1', '1005', '50', '0,00');
