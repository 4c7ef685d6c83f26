-- The registration database of the remote lookup: one row per registered
-- printer, read only through the procedure vps.
CREATE TABLE printers (
  uid VARCHAR(255) NOT NULL PRIMARY KEY,
  ip VARCHAR(64) NOT NULL,
  ftp_port INT NOT NULL,
  rpc_port INT NOT NULL,
  stream_port INT NOT NULL,
  file_port INT NOT NULL
) CHARACTER SET utf8mb4 COLLATE utf8mb4_bin;

DELIMITER //
CREATE PROCEDURE vps(IN sUid VARCHAR(255), OUT sIp VARCHAR(64), OUT iFtp_port INT,
                     OUT iRpc_port INT, OUT iStream_port INT, OUT iFile_port INT,
                     OUT bOk BOOLEAN)
  SQL SECURITY DEFINER
BEGIN
  SET sIp = NULL, iFtp_port = NULL, iRpc_port = NULL, iStream_port = NULL, iFile_port = NULL;
  SELECT ip, ftp_port, rpc_port, stream_port, file_port
    INTO sIp, iFtp_port, iRpc_port, iStream_port, iFile_port
    FROM printers WHERE uid = sUid LIMIT 1;
  SET bOk = sIp IS NOT NULL;
END //
DELIMITER ;
