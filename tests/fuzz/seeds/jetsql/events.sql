SELECT 
  e.start_year,
  e.end_year,
  e.name_id_1,
  e.Event_Type,
  ClassEvents.Short_Value,
  ClassEvents.ID,
  e.Start_Date,
  e.End_Date,
  e.Add_Info,
 e.Event_ID, e.Place_ID
FROM
 Events e
 INNER JOIN ClassEvents ON (e.Event_Type=ClassEvents.ID)
WHERE
  (e.name_id_1 = :id)
ORDER BY
  e.Event_Type