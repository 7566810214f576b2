-- Template PRZN: the example portfolios of the second set.
-- Instruments are the sample data server's PLN funds with eight-digit numbers (group
-- FunduszeSpec), named and categorised as its index names them; it quotes them from 2000 on.
-- Days are day numbers (days since 1899-12-30) written as text.

-- The example instruments, used here and by przyklady_aplikacji.sql (favourites, chart series).
CREATE TEMP TABLE walory (k INTEGER PRIMARY KEY, nr TEXT NOT NULL, nazwa TEXT NOT NULL, kategoria TEXT NOT NULL);
INSERT INTO temp.walory (k, nr, nazwa, kategoria) VALUES
  (1, '30000001', 'Kormoran Akcji Europejskich',   'Akcyjne'),
  (2, '30000002', 'Kormoran Obligacji Globalnych', 'Dłużne'),
  (3, '30000003', 'Kormoran Zrównoważony Europa',  'Mieszane'),
  (4, '30000004', 'Świteź Akcji Amerykańskich',    'Akcyjne'),
  (5, '30000005', 'Świteź Rynku Pieniężnego',      'Pieniężne'),
  (6, '30000006', 'Świteź Technologiczny',         'Akcyjne'),
  (7, '30000007', 'Śnieżka Surowcowy',             'Mieszane');

-- Notes on the charts: 8 here.
CREATE TEMP TABLE liczba_notatek (n INTEGER NOT NULL);
INSERT INTO temp.liczba_notatek VALUES (8);

-- Portfolio 1 is valued and alerted by the tray program; its last alert was on day 40500.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R1, R3, R4, R5, R7, R10, R15) VALUES
  (1, 'Przykładowy', '-1', '1', '1', '1', '0', '10', '40500', '0');
-- Portfolio 2 holds only what its standing order buys.
INSERT INTO API_PORTFEL_LST (NRId, Nazwa, User, R15) VALUES
  (2, 'Zlecenie stałe', '-1', '0');

-- Operations of portfolio 1, all in PLN, commission and tax 0. Operacja "0" buys, "1" sells.
-- Amounts use both decimal separators, as the main application writes them.
INSERT INTO API_PORTFEL (NRId, Portfel, Walor, WalorID, Szt, Kwota, Data, Podatek, Prowizja, Operacja, WALUTA, WartJ, DOKL) VALUES
  (1, '1', 'Kormoran Akcji Europejskich',   '30000001', '1231.5271', '10000',   '37725', '0', '0', '0', 'PLN', '8.12',  'Akcyjne'),
  (2, '1', 'Kormoran Obligacji Globalnych', '30000002', '379.1469',  '4000,00', '38124', '0', '0', '0', 'PLN', '10,55', 'Dłużne'),
  (3, '1', 'Kormoran Zrównoważony Europa',  '30000003', '202.6342',  '2000',    '38384', '0', '0', '0', 'PLN', '9.87',  'Mieszane'),
  (4, '1', 'Kormoran Akcji Europejskich',   '30000001', '229.3578',  '3000.00', '39406', '0', '0', '1', 'PLN', '13.08', 'Akcyjne'),
  (5, '1', 'Kormoran Zrównoważony Europa',  '30000003', '223.2143',  '2500',    '39882', '0', '0', '0', 'PLN', '11.20', 'Mieszane');

-- The standing order of portfolio 2: 200 PLN every quarter from 2002-04-06 until 2009-12-31,
-- shared half and half over two funds.
INSERT INTO API_ZLEC_STALE (NRId, Nazwa, NrPort, Start, Stop, Freq, PopUp, Jed, Wart) VALUES
  (1, 'Zlecenie stałe', '2', '37352', '40178', '1', '0', 'PLN', '200');
INSERT INTO API_ZLEC_STALE_DETAL (NRId, Nazwa, Parent, ID, Udzial, Prow) VALUES
  (1, 'Świteź Akcji Amerykańskich', '1', '30000004', '50', '0'),
  (2, 'Świteź Rynku Pieniężnego',   '1', '30000005', '50', '0');
