select n1.name1, n1.name2, n1.surname, n1.birth_year, n1.death_year,
n1.name_id, n1.nickname, n1.origin, n1.dinasty,
s1.Start_Year, s1.End_Year, s1.Start_Date, s1.End_Date, s1.Place,
s1.Add_Info, s1.Morg, s1.Spouse_ID, s1.Own_ID, n1.PrD
FROM
 names01 n1, spouses s1
WHERE
 ((n1.Name_ID=s1.Own_ID)Or (n1.Name_ID=s1.Spouse_ID))
  AND
 (((s1.Spouse_ID = :Spouse) OR (s1.own_ID = :Spouse))And(n1.Name_ID<>:Spouse))